// SPDX-License-Identifier: GPL-3.0-or-later
// termios2 with BOTHER for any integer baud rate; kept apart because <asm/termbits.h>
// clashes with <termios.h>.
#include "TermiosSettings.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

LineSettings MakeLineSettings(uint32_t baudRate, int dataBits, int stopBitsIndex, int parityIndex,
                              bool hardwareHandshake) {
    return LineSettings{baudRate, uint8_t(dataBits), uint8_t(stopBitsIndex), uint8_t(parityIndex),
                        hardwareHandshake};
}

int BuildRawTermios(const LineSettings& s, RawTermios& out) {
    if (s.baudRate == 0)
        return EINVAL;
    static constexpr uint32_t sizes[] = {CS5, CS6, CS7, CS8};
    if (s.dataBits < 5 || s.dataBits > 8)
        return EINVAL;
    uint32_t cflag = CLOCAL | CREAD | HUPCL | BOTHER | sizes[s.dataBits - 5];
    switch (s.parityIndex) {
    case 0:
        break;
    case 1:
        cflag |= PARENB | PARODD;
        break;
    case 2:
        cflag |= PARENB;
        break;
    case 3:
        cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 4:
        cflag |= PARENB | CMSPAR;
        break;
    default:
        return EINVAL;
    }
    switch (s.stopBitsIndex) {
    case 0:
        break;
    case 1:
        // Linux has no 1.5 stop bits: a UART sends 1.5 for CSTOPB with 5 data bits.
        if (s.dataBits != 5)
            return EINVAL;
        cflag |= CSTOPB;
        break;
    case 2:
        // With 5 data bits a UART sends 1.5 stop bits for CSTOPB, not the 2 asked for.
        if (s.dataBits == 5)
            return EINVAL;
        cflag |= CSTOPB;
        break;
    default:
        return EINVAL;
    }
    if (s.hardwareHandshake)
        cflag |= CRTSCTS;
    out = RawTermios{};
    out.cflag = cflag;
    // No INPCK: without PARMRK Linux would hand over a byte that fails the parity check as
    // 0x00; bytes are delivered as they arrive instead.
    out.iflag = 0;
    out.ispeed = out.ospeed = s.baudRate;
    return 0;
}

int ApplyRawTermios(int fd, const RawTermios& raw) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    for (auto& c : t.c_cc)
        c = 0;
    t.c_iflag = raw.iflag;
    t.c_oflag = raw.oflag;
    t.c_cflag = raw.cflag;
    t.c_lflag = raw.lflag;
    t.c_ispeed = raw.ispeed;
    t.c_ospeed = raw.ospeed;
    t.c_cc[VMIN] = raw.vmin;
    t.c_cc[VTIME] = raw.vtime;
    if (ioctl(fd, TCSETS2, &t) != 0)
        return errno;
    return 0;
}

int ReadRawTermios(int fd, RawTermios& raw) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    raw.iflag = t.c_iflag;
    raw.oflag = t.c_oflag;
    raw.cflag = t.c_cflag;
    raw.lflag = t.c_lflag;
    raw.ispeed = t.c_ispeed;
    raw.ospeed = t.c_ospeed;
    raw.vmin = t.c_cc[VMIN];
    raw.vtime = t.c_cc[VTIME];
    return 0;
}

static_assert(sizeof(termios2) <= sizeof(SavedTermios::record));

int SaveTermios(int fd, SavedTermios& saved) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    std::memcpy(saved.record, &t, sizeof t);
    return 0;
}

int RestoreTermios(int fd, const SavedTermios& saved) {
    termios2 t{};
    std::memcpy(&t, saved.record, sizeof t);
    // TCSETS2 takes effect at once: the output queue has just been purged anyway.
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}
