// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort's command sends: parse, add the check byte, write through the paced write.
#include "ComPort.h"

#include "CommandEncoding.h"

#include <array>

template <typename Parser>
std::optional<int32_t> TComPort::Send(Parser parse, const char* text, uint8_t checkByteFlag) {
    // One byte beyond the parse limit, so a full command still takes its check byte.
    std::array<uint8_t, kParseLimit + 1> buffer;
    int32_t count = parse(buffer.data(), text, kParseLimit);
    if (count == 0)
        return std::nullopt;
    if (checkByteFlag == 1) {
        buffer[size_t(count)] = XorCheckByte(buffer.data(), uint32_t(count));
        ++count;
    }
    // Only bytes the system took are counted as sent.
    if (!Write(buffer.data(), uint32_t(count)))
        return 0;
    if (sentObserver)
        sentObserver(buffer.data(), uint32_t(count));
    return count;
}

std::optional<int32_t> TComPort::SendText(const char* text, uint8_t checkByteFlag) {
    return Send(TextToBytes, text, checkByteFlag);
}

std::optional<int32_t> TComPort::SendHex(const char* text, uint8_t checkByteFlag) {
    return Send(HexTextToBytes, text, checkByteFlag);
}
