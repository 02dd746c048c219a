#pragma once

#include <QString>

// The exclusive side of the lock-file protocol on "<data folder>/default.ldb": every connection
// of the main program holds a shared flock on it for its life, so while any of them lives an
// exclusive lock cannot be had. The file is never deleted: a new opener would lock a new inode
// that the others cannot see.
class TDataLock {
public:
    enum Result { Locked, InUse, Failed };

    TDataLock() = default;
    ~TDataLock() { Release(); }
    TDataLock(const TDataLock&) = delete;
    TDataLock& operator=(const TDataLock&) = delete;

    // Takes the lock without waiting and holds it until Release or destruction.
    Result TryExclusive(const QString& dataFolder);
    void Release();
    bool Held() const { return FFd >= 0; }

    static QString LockFileName(const QString& dataFolder);

private:
    int FFd = -1;
};
