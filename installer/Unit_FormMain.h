#pragma once

#include "installer/PackageStarter.h"

#include <QString>
#include <QWidget>

class QTimer;

#include <functional>
#include <memory>

namespace installer {

class InstallerMessages;

// How a package run ended.
enum class PackageRun { NotStarted, EndedWell, EndedBadly };

// The installer's borderless window: one click on the install bar runs the driver setup and then
// the application package from the folders beside the installer.
class TForm_Main final : public QWidget {
    Q_OBJECT
public:
    // installerFolder ends with a path separator; packages are looked up relative to it.
    TForm_Main(PackageStarter &starter, InstallerMessages &messages, const QString &installerFolder);
    // Takes the folder of the running executable.
    TForm_Main(PackageStarter &starter, InstallerMessages &messages);

    QString InstallerFolder() const { return m_installerFolder; }

    void Image_Button1Click();
    void Image_ButtonExitClick();
    // Starts the package and tells how it ended once it has; the window goes on meanwhile.
    void RunPackageAndWait(const QString &path, std::function<void(PackageRun)> ended);
    // Each box tells when it was dismissed.
    void ShowInstallError(std::function<void()> dismissed);
    void ShowInstallSuccess(std::function<void()> dismissed);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Tells whether both packages ran, the application's package well.
    void runBothPackages(std::function<void(bool installed)> done);
    void askWhetherEnded();

    PackageStarter &m_starter;
    InstallerMessages &m_messages;
    const QString m_installerFolder;
    bool m_packageRunning = false;
    // The package being waited for, asked every few milliseconds whether it has ended.
    std::unique_ptr<RunningPackage> m_running;
    std::function<void(PackageRun)> m_runEnded;
    QTimer *m_pace = nullptr;
};

// Everything of an executable's full path up to and including its last path separator.
QString folderOfExecutable(const QString &executablePath);

}
