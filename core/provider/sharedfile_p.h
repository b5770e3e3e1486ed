// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SHAREDFILE_P_H
#define MIRELOCORE_SHAREDFILE_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class QLockFile;

namespace Vantora {

/*! A settings store's file as several processes share it: what stat() says of it, whether
 *  it can be read, and the lock under which every process using the library changes it.
 *
 *  QSettings tells whether another process changed a file by its size and its
 *  modification time in milliseconds; a file system keeps the time of a file only to a
 *  clock tick of a few milliseconds, so two writes within one tick that leave the same size
 *  would look like one. A write made under the lock therefore never leaves the file with a
 *  time at or before the one it had: each version of the file has a later time than the one
 *  it replaced.
 */
namespace SharedFile {

//! What a file's stat() says of its content; equal stamps mean the file was not written.
struct Stamp
{
    qint64 size = -1;
    qint64 modifiedNSecs = 0;
    quint64 inode = 0;
    bool exists() const { return size >= 0; }
    bool operator==(const Stamp &other) const
    {
        return size == other.size && modifiedNSecs == other.modifiedNSecs && inode == other.inode;
    }
    bool operator!=(const Stamp &other) const { return !(*this == other); }
};

//! A store's file and folder as the system names them, made once for the checks below.
struct Path
{
    QByteArray file;
    QByteArray folder;
};
MIRELOCORE_AUTOTEST_EXPORT Path path(const QString &fileName);
//! The stamp of \a path's file now; size -1 when there is no such file.
MIRELOCORE_AUTOTEST_EXPORT Stamp stamp(const Path &path);
//! Whether \a path's file, if it exists, and the folder that holds it can be read.
MIRELOCORE_AUTOTEST_EXPORT bool canRead(const Path &path);

/*! Holds the lock beside \a path's file ("<file>.mirelo-lock", which stays) for its
 *  lifetime: one holder at a time among the processes and threads using the library.
 *  Waits a few seconds at most for a holder that does not let go, and then goes on without
 *  the lock, with a warning. Without a folder to hold the lock, it holds nothing: a file
 *  that cannot be written cannot be changed by anyone either.
 */
class MIRELOCORE_AUTOTEST_EXPORT WriteLock
{
public:
    /*! Takes the lock; creates the file's folder first when \a createFolder is true, as a
     *  write will.
     */
    WriteLock(const Path &path, bool createFolder);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool isHeld() const;

private:
#if defined(Q_OS_UNIX)
    int descriptor = -1;
#else
    std::unique_ptr<QLockFile> lockFile;
#endif
};

/*! After a write that replaced the file stamped \a before, moves the new file's time past
 *  \a before's, by a millisecond, if it is not already later. Answers the file's stamp then.
 */
MIRELOCORE_AUTOTEST_EXPORT Stamp keepTimeAhead(const Path &path, const Stamp &before);

} // namespace SharedFile
} // namespace Vantora

#endif
