/*
 * Runs a package as a child process. start() checks the file, builds a RunningProcess whose
 * constructor launches it, and returns that object, which the caller polls with hasEnded() before
 * it asks endedWell().
 */
#include "installer/ProcessPackageStarter.h"

#include <QFileInfo>
#include <QProcess>

namespace installer {

namespace {

class RunningProcess final : public RunningPackage {
public:
    explicit RunningProcess(const QString &path)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(path, QStringList());
        m_started = m_process.waitForStarted();
        if (m_started)
            // A package that asks for input gets end-of-file instead of waiting for ever.
            m_process.closeWriteChannel();
    }

    bool started() const { return m_started; }

    bool hasEnded() override { return m_process.state() == QProcess::NotRunning; }

    bool endedWell() const override
    {
        // The exit code means nothing after a crash, so a normal exit is required as well; code 0
        // counts as success, code 3 does not.
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    bool m_started = false;
};

}

std::unique_ptr<RunningPackage> ProcessPackageStarter::start(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return nullptr;
    auto package = std::make_unique<RunningProcess>(path);
    if (!package->started())
        return nullptr;
    return package;
}

}
