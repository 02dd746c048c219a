#pragma once

#include <QtGlobal>
#include <ctime>

// DOS date-times in local time, as the archive stores them: bits 25-31 year since 1980,
// 21-24 month, 16-20 day, 11-15 hour, 5-10 minute, 0-4 seconds / 2.
namespace vaultro {
quint32 DosDateTimeFromTime(time_t t);
// -1 when the value names no valid date and time.
time_t TimeFromDosDateTime(quint32 dos);
// 0 when the file cannot be examined.
quint32 FileDosDateTime(int fd);
quint32 PathDosDateTime(const char* path);
bool SetFileDosDateTime(int fd, quint32 dos);
}
