/*
 * Sets up a pseudo-terminal and the symbolic link through which other programs find it. Pty::open
 * gets the master, unlocks its device, opens that too and makes it raw; any failure closes what
 * was opened so far. PortLinkFile then needs the device path, which Pty holds only while open.
 */
#include "sim/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool makeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    // Raw mode stops the terminal layer from echoing bytes or turning a carriage return into a
    // newline.
    cfmakeraw(&settings);
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

}

Pty::~Pty()
{
    close();
}

bool Pty::open(std::string &error)
{
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    const char *name = (grantpt(m_master) == 0 && unlockpt(m_master) == 0) ? ptsname(m_master) : nullptr;
    if (!name) {
        // The message is made before close(), which may change errno and clears the device path.
        error = systemError("pseudo-terminal set-up");
        close();
        return false;
    }
    m_devicePath = name;
    m_device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_device < 0 || !makeRaw(m_device)) {
        error = systemError(m_devicePath.c_str());
        close();
        return false;
    }
    return true;
}

void Pty::close()
{
    // The -1 marks allow repeated calls, such as the destructor's after a failed open.
    if (m_device >= 0)
        ::close(m_device);
    if (m_master >= 0)
        ::close(m_master);
    m_device = -1;
    m_master = -1;
    m_devicePath.clear();
}

PortLinkFile::PortLinkFile(const std::string &directory, const std::string &port)
    : m_path(directory + "/" + port)
{
}

bool PortLinkFile::pointTo(const std::string &target, std::string &error)
{
    struct stat existing{};
    // lstat looks at the link itself, so an old link is recognised even when its device is gone,
    // and a real file of that name is not replaced.
    if (lstat(m_path.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        error = m_path + " exists and is not a link";
        return false;
    }
    // Link under a temporary name, then rename over the old link: the port never vanishes halfway.
    const std::string temporary = m_path + ".new" + std::to_string(getpid());
    ::unlink(temporary.c_str());
    // rename replaces an existing link in one step; if either call fails, the temporary link is
    // cleared away.
    if (::symlink(target.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
        error = systemError(m_path.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void PortLinkFile::remove()
{
    ::unlink(m_path.c_str());
}

}
