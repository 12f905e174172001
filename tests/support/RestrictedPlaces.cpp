/*
 * Provides places where writing really fails: a small tmpfs that can be filled up, and a scope in
 * which a root process acts as the user nobody. Both undo their change in the destructor, and both
 * can fail to take effect, which they record in a flag.
 */
#include "tests/support/RestrictedPlaces.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr char kFullDiskOptions[] = "size=256k,mode=0777";
constexpr qsizetype kFillChunk = 4096;

}

FullDisk::FullDisk()
{
    const QByteArray where = QFile::encodeName(m_dir.path());
    // Mounting needs privileges, so an ordinary user ends up with m_mounted false.
    m_mounted = m_dir.isValid() && ::mount("tmpfs", where.constData(), "tmpfs", 0, kFullDiskOptions) == 0;
}

FullDisk::~FullDisk()
{
    // Detaching works even while a file there is still open. It happens before m_dir, a member, is
    // destroyed and removes its folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::fill() const
{
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(kFillChunk, 'x');
    qsizetype size = chunk.size();
    bool full = false;
    while (!full) {
        const ssize_t written = ::write(fd, chunk.constData(), size_t(size));
        // Just ENOSPC counts as full; another error ends the loop with false.
        if (written < 0)
            full = errno == ENOSPC;
        if (written < 0 && !full)
            break;
        // The last partial block is taken byte by byte.
        if (written >= 0 && written < size)
            size = 1;
    }
    ::close(fd);
    return full;
}

UnprivilegedScope::UnprivilegedScope()
{
    // An ordinary user has nothing to drop, and m_dropped stays false so that the destructor
    // changes nothing.
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return;
    // The group goes first, because after seteuid the process may no longer change it. The
    // destructor takes the user back first for the same reason.
    if (::setegid(nobody->pw_gid) != 0)
        return;
    m_dropped = ::seteuid(nobody->pw_uid) == 0;
    if (!m_dropped)
        ::setegid(0);
    m_active = m_dropped;
}

UnprivilegedScope::~UnprivilegedScope()
{
    if (m_dropped && ::seteuid(0) == 0)
        ::setegid(0);
}

}
