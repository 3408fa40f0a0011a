// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device as the port object's line: each operation is one of the POSIX layer's.
#include "DeviceHolders.h"
#include "NetworkPort.h"
#include "PortTransport.h"
#include "SerialDevice.h"
#include "SystemError.h"

#include <cerrno>

namespace {
class TtyTransport final : public PortTransport {
  public:
    explicit TtyTransport(int fd) : fd(fd) {}
    ~TtyTransport() override {
        if (fd >= 0)
            SerialDevice::CloseExclusive(fd);
    }
    bool Configure(const LineSettings& settings) override {
        return SerialDevice::Configure(fd, settings);
    }
    bool Purge() override { return SerialDevice::Purge(fd); }
    bool InputQueueCount(uint32_t& inQueue) override {
        return SerialDevice::InputQueueCount(fd, inQueue);
    }
    bool OutputQueueCount(uint32_t& outQueue) override {
        return SerialDevice::OutputQueueCount(fd, outQueue);
    }
    bool ReadWaiting(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) override {
        return SerialDevice::ReadWaiting(fd, buffer, count, bytesRead);
    }
    bool WriteAll(const uint8_t* bytes, uint32_t count) override {
        return SerialDevice::WriteAll(fd, bytes, count);
    }
    bool SetControlLine(ControlLine line, bool raised) override {
        return SerialDevice::SetModemLine(fd, line, raised);
    }
    bool SetBreak(bool on) override { return SerialDevice::SetBreak(fd, on); }
    bool Close() override {
        const int closing = fd;
        fd = -1;
        return SerialDevice::CloseExclusive(closing);
    }

  private:
    int fd;
};
} // namespace

std::unique_ptr<PortTransport> OpenTtyTransport(const std::string& devicePath) {
    const int fd = SerialDevice::OpenExclusive(devicePath);
    if (fd < 0 && LastSystemFailure().error == EBUSY)
        NoteLastSystemFailure(DescribeHolders(DeviceHolders(devicePath)));
    return fd < 0 ? nullptr : std::make_unique<TtyTransport>(fd);
}

std::unique_ptr<PortTransport> OpenTransport(const std::string& resolvedName) {
    return IsNetworkAddress(resolvedName) ? OpenNetworkTransport(resolvedName)
                                          : OpenTtyTransport(resolvedName);
}
