// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort: opening, pacing, polling and closing, over the POSIX port layer.
#include "ComPort.h"

#include "DeviceNames.h"
#include "MsTime.h"
#include "PortTransport.h"
#include "SystemError.h"

#include <cerrno>

TComPort::TComPort() : readyAt(GetMsTime()) {}

TComPort::~TComPort() {
    Close();
}

bool TComPort::Open(int portNumber, uint8_t hardwareHandshake, uint32_t baud, int dataBits,
                    int stopBitsIndex, int parityIndex) {
    Close();
    const std::string path = ResolveDevicePath(ComDeviceName(portNumber), portsFolder);
    if (path.empty()) {
        SetLastSystemFailure("device name", ENOENT);
        ReportFailure();
        return false;
    }
    hPort = OpenTransport(path);
    if (!hPort) {
        ReportFailure();
        return false;
    }
    const LineSettings settings =
        MakeLineSettings(baud, dataBits, stopBitsIndex, parityIndex, hardwareHandshake == 1);
    if (!hPort->Configure(settings) || !StartControlLines() || !hPort->Purge()) {
        ReportFailure();
        Close();
        return false;
    }
    baudRate = baud;
    readyAt = GetMsTime();
    return true;
}

void TComPort::ReportFailure() const {
    if (failureHandler)
        failureHandler(LastSystemFailure());
}

bool TComPort::Close() {
    bool good = true;
    if (hPort) {
        if (breakOn)
            hPort->SetBreak(false); // a USB adapter would keep it after the close
        breakOn = false;
        hPort->Purge(); // what is kept for sending never reaches the board after OFF
        good = hPort->Close();
        hPort.reset();
    }
    if (!good)
        ReportFailure();
    return good;
}

bool TComPort::CanSend() {
    if (!hPort)
        return false;
    // Each pass of the loop asks: this is where kept bytes go out as the line takes them.
    if (!hPort->SendKept()) {
        ReportFailure();
        return false;
    }
    uint32_t outQueue = 0;
    if (!hPort->OutputQueueCount(outQueue)) {
        ReportFailure();
        return false;
    }
    return MsTimeReached(GetMsTime(), readyAt) && outQueue == 0;
}

uint32_t TComPort::Read(uint8_t* buffer, uint32_t largestCount) {
    if (!hPort)
        return 0;
    uint32_t inQueue = 0;
    if (!hPort->InputQueueCount(inQueue)) {
        ReportFailure();
        return 0;
    }
    if (inQueue == 0)
        return 0;
    const uint32_t wanted = largestCount < inQueue ? largestCount : inQueue;
    uint32_t got = 0;
    if (!hPort->ReadWaiting(buffer, wanted, got)) {
        ReportFailure();
        // The box ran its own loop: the port may have been switched off meanwhile.
        if (hPort)
            hPort->InputQueueCount(inQueue);
        return 0;
    }
    return got;
}

bool TComPort::Write(const uint8_t* bytes, uint32_t count) {
    if (!CanSend())
        return false;
    // Eleven bit periods a byte; the open refuses a baud rate of 0.
    readyAt = GetMsTime() + (uint64_t(count) * 11000u) / baudRate;
    // The port takes all of it; what the line cannot take now goes out in the next passes.
    if (!hPort->Write(bytes, count)) {
        ReportFailure();
        return false;
    }
    return true;
}
