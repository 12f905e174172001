#pragma once

#include <QString>
#include <QTemporaryDir>

// Places a real PC has and a test machine running as root lacks: a full disk, and folders and
// devices the user may not write or open.
namespace testsupport {

// A small tmpfs of the test's own, mounted over a temporary folder. Mounting needs root (as
// the test command runs in CI); where it is not permitted, isMounted() says so and the test
// skips.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Takes every byte that is left; true once the disk refused a write for lack of space.
    bool fill() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// While it lives, the process acts as the unprivileged user nobody, so that file modes bind
// it as they bind an ordinary user; root is taken back at the end of the scope. Run by an
// ordinary user it changes nothing, since the modes already bind.
class UnprivilegedScope {
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_dropped = false;
    bool m_active = false;
};

}
