// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "sharedfile_p.h"

#include "common/logging_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QTimeZone>

#include <cerrno>
#include <chrono>
#include <thread>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Vantora;

namespace {

constexpr qint64 millisecondNSecs = 1000000;
//! How long a write waits for another holder of the lock: far longer than any sync takes.
constexpr std::chrono::milliseconds lockPatience(5000);

// The lock lives in a file of its own because flock() belongs to the opened file, not to its name:
// a write that replaces the settings file would leave a lock on the old one behind.
QByteArray lockName(const SharedFile::Path &path)
{
    return path.file + ".mirelo-lock";
}

void warnUnlocked(const SharedFile::Path &path)
{
    qCWarning(Log) << "Another process holds" << QFile::decodeName(lockName(path))
                   << "for more than 5 s; writing the settings without it";
}

} // namespace

SharedFile::Path SharedFile::path(const QString &fileName)
{
    return {QFile::encodeName(fileName), QFile::encodeName(QFileInfo(fileName).absolutePath())};
}

SharedFile::Stamp SharedFile::stamp(const Path &path)
{
    // Any failure of stat(), not only a missing file, returns this default stamp, whose size of -1
    // makes exists() false.
    Stamp stamp;
#if defined(Q_OS_UNIX)
    struct stat status;
    if (::stat(path.file.constData(), &status) != 0)
        return stamp;
    stamp.size = status.st_size;
    stamp.modifiedNSecs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // Tells a replaced file from its predecessor even when size and time agree; in the other
    // branch it stays 0 and the comparison rests on those two.
    stamp.inode = status.st_ino;
#else
    const QFileInfo info(QFile::decodeName(path.file));
    if (!info.exists())
        return stamp;
    stamp.size = info.size();
    stamp.modifiedNSecs = info.lastModified().toMSecsSinceEpoch() * millisecondNSecs;
#endif
    return stamp;
}

bool SharedFile::canRead(const Path &path)
{
#if defined(Q_OS_UNIX)
    // A folder or file that does not exist yet is a fresh store, not an unreadable one.
    const auto readable = [](const QByteArray &name, int mode) {
        return ::access(name.constData(), mode) == 0 || errno == ENOENT;
    };
    // X_OK on a folder is the right to reach the files in it, which R_OK alone does not give.
    return readable(path.folder, R_OK | X_OK) && readable(path.file, R_OK);
#else
    const QFileInfo file(QFile::decodeName(path.file));
    const QFileInfo folder(QFile::decodeName(path.folder));
    return (!folder.exists() || folder.isReadable()) && (!file.exists() || file.isReadable());
#endif
}

SharedFile::WriteLock::WriteLock(const Path &path, bool createFolder)
{
#if defined(Q_OS_UNIX)
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after the destructor closed ours.
    descriptor = ::open(lockName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno == ENOENT && createFolder && QDir().mkpath(QFile::decodeName(path.folder)))
        descriptor = ::open(lockName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // flock() has no timeout of its own; a sync holds the lock for milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    // Doubles after each failed try up to 10 ms: 200, 400, 800, 1600, 3200, 6400, then 10000
    // microseconds, so a short hold is noticed quickly and a long one costs few wake-ups.
    std::chrono::microseconds pause(200);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since the calls that follow may overwrite errno.
        const int error = errno;
        // A busy lock or an interrupting signal is retried until the deadline; another error ends
        // the wait immediately and without the warning.
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() > deadline) {
            if (error == EWOULDBLOCK)
                warnUnlocked(path);
            ::close(descriptor);
            descriptor = -1;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
#else
    if (createFolder)
        QDir().mkpath(QFile::decodeName(path.folder));
    lockFile = std::make_unique<QLockFile>(QFile::decodeName(lockName(path)));
    if (!lockFile->tryLock(int(lockPatience.count()))) {
        if (lockFile->error() == QLockFile::LockFailedError)
            warnUnlocked(path);
        // A null pointer is what isHeld() reads as not holding the lock.
        lockFile.reset();
    }
#endif
}

SharedFile::WriteLock::~WriteLock()
{
#if defined(Q_OS_UNIX)
    // Closing the last descriptor of the lock file lets go of the lock.
    if (descriptor >= 0)
        ::close(descriptor);
#endif
}

bool SharedFile::WriteLock::isHeld() const
{
#if defined(Q_OS_UNIX)
    return descriptor >= 0;
#else
    return lockFile != nullptr;
#endif
}

SharedFile::Stamp SharedFile::keepTimeAhead(const Path &path, const Stamp &before)
{
    const Stamp after = stamp(path);
    // With no file before or after there is no order to keep, and equal stamps mean nothing was
    // written.
    if (!before.exists() || !after.exists() || after == before)
        return after;
    // Compared in whole milliseconds: from 1000.9 ms to 1001.1 ms counts as later, while 1000.2 ms
    // to 1000.8 ms does not and moves the file to 1001 ms.
    const qint64 beforeMSecs = before.modifiedNSecs / millisecondNSecs;
    if (after.modifiedNSecs / millisecondNSecs > beforeMSecs)
        return after;
    const qint64 aheadMSecs = beforeMSecs + 1;
#if defined(Q_OS_UNIX)
    // The access time is left alone; 1001 ms becomes 1 s and 1000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(aheadMSecs / 1000), long((aheadMSecs % 1000) * millisecondNSecs)}};
    ::utimensat(AT_FDCWD, path.file.constData(), times, 0);
#else
    QFile file(QFile::decodeName(path.file));
    if (file.open(QFile::ReadWrite))
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(aheadMSecs, QTimeZone::utc()),
                         QFileDevice::FileModificationTime);
#endif
    // Read again, so the caller gets the time the file system really stored, even if setting it
    // failed.
    return stamp(path);
}
