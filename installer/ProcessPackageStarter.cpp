#include "ProcessPackageStarter.h"

#include <QFileInfo>
#include <QProcess>

namespace installer {

namespace {

class RunningProcess final : public RunningPackage {
public:
    explicit RunningProcess(const QString &path)
    {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(path, QStringList());
        started_ = process_.waitForStarted();
        if (started_)
            // A package that asks for input gets end-of-file instead of waiting for ever.
            process_.closeWriteChannel();
    }

    bool started() const { return started_; }

    bool hasEnded() override { return process_.state() == QProcess::NotRunning; }

    bool endedWell() const override
    {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QProcess process_;
    bool started_ = false;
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
