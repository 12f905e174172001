#pragma once

#include <string>

namespace sim {

// The instrument's end of a pseudo-terminal in raw mode. The simulator holds the device side
// open itself as well, so the line does not hang up between two programs that use it.
class Pty {
public:
    Pty() = default;
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
    ~Pty();

    bool open(std::string &error);
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    const std::string &devicePath() const { return m_devicePath; }

private:
    int m_master = -1;
    int m_device = -1;
    std::string m_devicePath;
};

// The symbolic link DIR/COMn that makes the pseudo-terminal look like a numbered port.
class PortLinkFile {
public:
    PortLinkFile(const std::string &directory, const std::string &port);

    bool pointTo(const std::string &target, std::string &error);
    void remove();

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

}
