#include "installer/Unit_FormMain.h"

#include "installer/BackgroundPicture.h"
#include "installer/ClickArea.h"
#include "installer/InstallerArtwork.h"
#include "installer/InstallerConstants.h"
#include "installer/InstallerMessages.h"
#include "installer/PackageStarter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

namespace installer {

TForm_Main::TForm_Main(PackageStarter &starter, InstallerMessages &messages, const QString &installerFolder)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_starter(starter),
      m_messages(messages),
      m_installerFolder(installerFolder)
{
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(installerIcon());
    setFixedSize(kWindowSize);
    move(screen()->availableGeometry().center() - rect().center());

    new BackgroundPicture(QStringLiteral("Image_Main"), this);
    auto *install = new ClickArea(QStringLiteral("Image_Button1"), kInstallArea, this);
    auto *exit = new ClickArea(QStringLiteral("Image_ButtonExit"), kExitArea, this);
    connect(install, &ClickArea::clicked, this, &TForm_Main::Image_Button1Click);
    connect(exit, &ClickArea::clicked, this, &TForm_Main::Image_ButtonExitClick);
}

TForm_Main::TForm_Main(PackageStarter &starter, InstallerMessages &messages)
    : TForm_Main(starter, messages, folderOfExecutable(QCoreApplication::applicationFilePath()))
{
}

void TForm_Main::Image_Button1Click()
{
    // The window keeps handling clicks while a package runs; a second one must not start anything.
    if (m_packageRunning)
        return;
    if (!runBothPackages()) {
        ShowInstallError();
        return;
    }
    ShowInstallSuccess();
    close();
}

bool TForm_Main::runBothPackages()
{
    const QScopedValueRollback running(m_packageRunning, true);
    try {
        const QString driver = m_installerFolder + kDriverFolder + QLatin1Char('/') + kDriverSetupFile;
        // The driver setup's outcome does not matter: one the user cancels may well have found
        // the driver already installed, so the application is installed anyway.
        if (RunPackageAndWait(driver) == PackageRun::NotStarted)
            return false;
        const QString package = m_installerFolder + kSoftwareFolder + QLatin1Char('/') + kApplicationPackageFile;
        return RunPackageAndWait(package) == PackageRun::EndedWell;
    } catch (...) {
        return false;
    }
}

void TForm_Main::Image_ButtonExitClick()
{
    close();
}

PackageRun TForm_Main::RunPackageAndWait(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return PackageRun::NotStarted;
    const auto package = m_starter.start(path);
    if (!package)
        return PackageRun::NotStarted;
    // The pace timer wakes the wait regularly so that the package is asked again even when the
    // window has nothing else to do.
    QTimer pace;
    pace.start(kPackagePollMs);
    while (!package->hasEnded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return package->endedWell() ? PackageRun::EndedWell : PackageRun::EndedBadly;
}

void TForm_Main::ShowInstallError()
{
    m_messages.showInstallError(this);
}

void TForm_Main::ShowInstallSuccess()
{
    m_messages.showInstallSuccess(this);
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    // Leaving while a package runs would abandon it half-way; the window stays until it ends.
    if (m_packageRunning)
        event->ignore();
    else
        event->accept();
}

QString folderOfExecutable(const QString &executablePath)
{
    // Qt hands out paths with forward slashes on every platform.
    return executablePath.left(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
}

}
