/*
 * Packs local time into the 32-bit DOS form and back, and reads or sets a file's modification time
 * through it. Seconds are halved on the way in, so a round trip can lose one second.
 */
#include "backup/DosDateTime.h"

#include <sys/stat.h>

namespace vaultro {

quint32 DosDateTimeFromTime(time_t t)
{
    struct tm lt {};
    if (!localtime_r(&t, &lt))
        return 0;
    int year = lt.tm_year + 1900;
    // The format cannot hold earlier or later times: clamp to its range.
    if (year < 1980)
        return (1u << 21) | (1u << 16);
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    // 2024-03-15 14:30:45 packs as year 44, month 3, day 15, hour 14, minute 30, seconds 22;
    // unpacking gives 14:30:44.
    return (static_cast<quint32>(year - 1980) << 25) | (static_cast<quint32>(lt.tm_mon + 1) << 21)
        | (static_cast<quint32>(lt.tm_mday) << 16) | (static_cast<quint32>(lt.tm_hour) << 11)
        | (static_cast<quint32>(lt.tm_min) << 5) | static_cast<quint32>(lt.tm_sec / 2);
}

time_t TimeFromDosDateTime(quint32 dos)
{
    struct tm lt {};
    lt.tm_year = static_cast<int>(dos >> 25) + 80;
    lt.tm_mon = static_cast<int>((dos >> 21) & 0x0f) - 1;
    lt.tm_mday = static_cast<int>((dos >> 16) & 0x1f);
    lt.tm_hour = static_cast<int>((dos >> 11) & 0x1f);
    lt.tm_min = static_cast<int>((dos >> 5) & 0x3f);
    lt.tm_sec = static_cast<int>(dos & 0x1f) * 2;
    // A value of 0 gives month -1 and is refused here, as are stored seconds of 30 or 31, which
    // would mean 60 or 62.
    if (lt.tm_mon < 0 || lt.tm_mon > 11 || lt.tm_mday < 1 || lt.tm_mday > 31 || lt.tm_hour > 23 || lt.tm_min > 59
        || lt.tm_sec > 59)
        return -1;
    // -1 lets mktime work out whether daylight saving applied on that date.
    lt.tm_isdst = -1;
    return mktime(&lt);
}

quint32 FileDosDateTime(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return 0;
    return DosDateTimeFromTime(st.st_mtim.tv_sec);
}

quint32 PathDosDateTime(const char* path)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        return 0;
    return DosDateTimeFromTime(st.st_mtim.tv_sec);
}

bool SetFileDosDateTime(int fd, quint32 dos)
{
    time_t t = TimeFromDosDateTime(dos);
    if (t == -1)
        return false;
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return futimens(fd, times) == 0;
}

}
