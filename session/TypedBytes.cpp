// SPDX-License-Identifier: GPL-3.0-or-later
// TypedBytes: a queue handed to the port a piece a pass.
#include "TypedBytes.h"

#include "ComPort.h"

#include <algorithm>

void TypedBytes::Add(QByteArrayView bytes) {
    if (!port.IsOpen())
        return;
    waiting.append(bytes);
}

void TypedBytes::Drop() {
    waiting.clear();
    sentUpTo = 0;
}

bool TypedBytes::Step(bool lineFree) {
    if (!port.IsOpen()) {
        Drop();
        return false;
    }
    if (!lineFree || Waiting() == 0)
        return false;
    const qsizetype count = std::min(kPiece, Waiting());
    // The port takes all or nothing; what it refused waits for the next pass.
    if (!port.Write(reinterpret_cast<const uint8_t*>(waiting.constData() + sentUpTo),
                    uint32_t(count)))
        return false;
    sentUpTo += count;
    if (sentUpTo == waiting.size())
        Drop();
    else if (sentUpTo >= 1 << 20) {
        waiting.remove(0, sentUpTo); // a long paste gives back what went
        sentUpTo = 0;
    }
    if (counted)
        counted(uint64_t(count));
    return true;
}
