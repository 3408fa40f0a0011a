// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device as the port object's line: each operation is one of the POSIX layer's,
// with a send queue in front of the device so that no write waits for the board.
#include "DeviceAccess.h"
#include "DeviceHolders.h"
#include "NetworkPort.h"
#include "PortTransport.h"
#include "SendQueue.h"
#include "SerialDevice.h"
#include "SystemError.h"

#include <cerrno>

namespace {
class TtyTransport final : public PortTransport {
  public:
    TtyTransport(int fd, const SavedTermios& found) : fd(fd), found(found) {}
    ~TtyTransport() override {
        if (fd >= 0)
            Close();
    }
    bool Configure(const LineSettings& settings) override {
        return SerialDevice::Configure(fd, settings);
    }
    bool Purge() override {
        kept.Clear();
        return SerialDevice::Purge(fd);
    }
    bool InputQueueCount(uint32_t& inQueue) override {
        return SerialDevice::InputQueueCount(fd, inQueue);
    }
    bool OutputQueueCount(uint32_t& outQueue) override {
        // Only this program writes to the device (raw mode echoes nothing): once the kernel's
        // queue was seen empty it stays so until the next write, and an idle pass need not ask.
        uint32_t inKernel = 0;
        if ((kernelMayHold || !kept.Empty()) && !SerialDevice::OutputQueueCount(fd, inKernel))
            return false;
        kernelMayHold = inKernel != 0;
        outQueue = inKernel + uint32_t(kept.Size());
        return true;
    }
    bool ReadWaiting(uint8_t* buffer, uint32_t count, uint32_t& bytesRead) override {
        return SerialDevice::ReadWaiting(fd, buffer, count, bytesRead);
    }
    bool Write(const uint8_t* bytes, uint32_t count) override {
        kernelMayHold = true;
        if (const int error = kept.Send(fd, Descriptor::File, bytes, count)) {
            SetLastSystemFailure("write", error);
            return false;
        }
        return true;
    }
    bool SendKept() override {
        if (kept.Empty())
            return true;
        kernelMayHold = true;
        if (const int error = kept.SendKept(fd, Descriptor::File)) {
            SetLastSystemFailure("write", error);
            return false;
        }
        return true;
    }
    bool SetControlLine(ControlLine line, bool raised) override {
        return SerialDevice::SetModemLine(fd, line, raised);
    }
    bool SetBreak(bool on) override { return SerialDevice::SetBreak(fd, on); }
    int PollDescriptor() const override { return fd; }
    bool MayHoldOutput() const override { return kernelMayHold || !kept.Empty(); }
    bool Close() override {
        kept.Clear();
        const int closing = fd;
        fd = -1;
        // A console or a getty on the device works again as before; a device that is gone
        // has nothing to give back.
        RestoreTermios(closing, found);
        return SerialDevice::CloseExclusive(closing);
    }

  private:
    int fd;
    SavedTermios found; // the device's settings before the open
    SendQueue kept;
    bool kernelMayHold = true; // the kernel's output queue may hold bytes: ask it
};
} // namespace

std::unique_ptr<PortTransport> OpenTtyTransport(const std::string& devicePath) {
    const int fd = SerialDevice::OpenExclusive(devicePath);
    if (fd < 0 && LastSystemFailure().error == EBUSY)
        NoteLastSystemFailure(DescribeHolders(DeviceHolders(devicePath)));
    if (fd < 0 && LastSystemFailure().error == EACCES)
        NoteLastSystemFailure(DescribeAccess(devicePath));
    if (fd < 0)
        return nullptr;
    SavedTermios found;
    if (const int error = SaveTermios(fd, found)) {
        SerialDevice::CloseExclusive(fd);
        SetLastSystemFailure("ioctl(TCGETS2)", error);
        return nullptr;
    }
    return std::make_unique<TtyTransport>(fd, found);
}

std::unique_ptr<PortTransport> OpenTransport(const std::string& resolvedName, int cancelFd) {
    return IsNetworkAddress(resolvedName) ? OpenNetworkTransport(resolvedName, cancelFd)
                                          : OpenTtyTransport(resolvedName);
}
