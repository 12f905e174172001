/*
 * Shows the installer window and runs two packages in turn without blocking the event loop. A
 * click on the install area starts the driver setup; a timer asks the running package whether it
 * has ended, and the stored callback then starts the application package or reports the result in
 * a message box. m_packageRunning spans the whole sequence and bars a second click and closing,
 * while m_running and m_runEnded belong to the package being polled.
 */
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
#include <QScreen>
#include <QTimer>

#include <utility>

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
    // Needs the fixed size set above: rect().center() is half the window, which is taken off the
    // screen's centre.
    move(screen()->availableGeometry().center() - rect().center());

    new BackgroundPicture(QStringLiteral("Image_Main"), this);
    auto *install = new ClickArea(QStringLiteral("Image_Button1"), kInstallArea, this);
    auto *exit = new ClickArea(QStringLiteral("Image_ButtonExit"), kExitArea, this);
    connect(install, &ClickArea::clicked, this, &TForm_Main::Image_Button1Click);
    connect(exit, &ClickArea::clicked, this, &TForm_Main::Image_ButtonExitClick);
    m_pace = new QTimer(this);
    m_pace->setInterval(kPackagePollMs);
    connect(m_pace, &QTimer::timeout, this, &TForm_Main::askWhetherEnded);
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
    m_packageRunning = true;
    runBothPackages([this](bool installed) {
        // Cleared before a box appears, because closeEvent() would refuse the close() that follows
        // a success while the flag is set.
        m_packageRunning = false;
        if (!installed) {
            ShowInstallError([] {});
            return;
        }
        ShowInstallSuccess([this] { close(); });
    });
}

// The driver setup's outcome does not matter: one the user cancels may well have found the
// driver already installed, so the application is installed anyway.
void TForm_Main::runBothPackages(std::function<void(bool)> done)
{
    try {
        const QString driver = m_installerFolder + kDriverFolder + QLatin1Char('/') + kDriverSetupFile;
        RunPackageAndWait(driver, [this, done](PackageRun driverRun) {
            // A setup that ran and failed goes on to the application package; one that could not
            // be started ends the installation here.
            if (driverRun == PackageRun::NotStarted) {
                done(false);
                return;
            }
            // This part runs from the timer, after the outer try block has been left, so it
            // catches for itself; until done runs, the window can neither be closed nor start
            // anything.
            try {
                const QString package =
                    m_installerFolder + kSoftwareFolder + QLatin1Char('/') + kApplicationPackageFile;
                RunPackageAndWait(package, [done](PackageRun packageRun) { done(packageRun == PackageRun::EndedWell); });
            } catch (...) {
                done(false);
            }
        });
    } catch (...) {
        done(false);
    }
}

void TForm_Main::Image_ButtonExitClick()
{
    close();
}

void TForm_Main::RunPackageAndWait(const QString &path, std::function<void(PackageRun)> ended)
{
    // A missing file or a refused start is reported before this call returns; a started package is
    // reported later, from the timer.
    std::unique_ptr<RunningPackage> package = QFileInfo(path).isFile() ? m_starter.start(path) : nullptr;
    if (!package) {
        ended(PackageRun::NotStarted);
        return;
    }
    m_running = std::move(package);
    m_runEnded = std::move(ended);
    m_pace->start();
}

void TForm_Main::askWhetherEnded()
{
    if (!m_running || !m_running->hasEnded())
        return;
    // The timer and both members are released before the callback runs, because it may start the
    // next package and fill them again.
    m_pace->stop();
    const PackageRun run = m_running->endedWell() ? PackageRun::EndedWell : PackageRun::EndedBadly;
    m_running.reset();
    std::exchange(m_runEnded, nullptr)(run);
}

void TForm_Main::ShowInstallError(std::function<void()> dismissed)
{
    m_messages.showInstallError(this, std::move(dismissed));
}

void TForm_Main::ShowInstallSuccess(std::function<void()> dismissed)
{
    m_messages.showInstallSuccess(this, std::move(dismissed));
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    // Leaving while a package runs would abandon it half-way; the window stays until it ends.
    if (m_packageRunning)
        event->ignore();
    else
        event->accept();
}

// For "/opt/setup/run" the last slash is at index 10, so the first 11 characters, "/opt/setup/",
// are returned; without a slash the result is empty.
QString folderOfExecutable(const QString &executablePath)
{
    // Qt hands out paths with forward slashes on every platform.
    return executablePath.left(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
}

}
