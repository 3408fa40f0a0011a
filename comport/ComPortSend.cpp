// SPDX-License-Identifier: GPL-3.0-or-later
// TComPort's command sends: parse, add the chosen check, write through the paced write.
#include "ComPort.h"

#include "CommandEncoding.h"

#include <array>

template <typename Parser>
std::optional<int32_t> TComPort::Send(Parser parse, const char* text, uint8_t checkByteFlag,
                                      CheckKind kind) {
    // Room beyond the parse limit, so a full command still takes its longest check.
    std::array<uint8_t, kParseLimit + kLargestCheck> buffer;
    int32_t count = parse(buffer.data(), text, kParseLimit);
    if (count == 0)
        return std::nullopt;
    if (checkByteFlag == 1)
        count += WriteCheck(kind, buffer.data(), uint32_t(count), buffer.data() + count);
    // Only bytes the system took are counted as sent.
    if (!Write(buffer.data(), uint32_t(count)))
        return 0;
    if (sentObserver)
        sentObserver(buffer.data(), uint32_t(count));
    return count;
}

std::optional<int32_t> TComPort::SendText(const char* text, uint8_t checkByteFlag, CheckKind kind) {
    return Send(TextToBytes, text, checkByteFlag, kind);
}

std::optional<int32_t> TComPort::SendHex(const char* text, uint8_t checkByteFlag, CheckKind kind) {
    return Send(HexTextToBytes, text, checkByteFlag, kind);
}
