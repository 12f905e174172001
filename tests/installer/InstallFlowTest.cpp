/*
 * Clicks through the installer window on a temporary medium and checks what ran, in which order
 * and how it ended. The packages note their start and end, and the recording messages add "error"
 * or "success" to the same event list, so one comparison covers the whole flow. A run goes from
 * the click to the driver setup, then to the package and finally to the message, and success
 * closes the window. Further tests start single files and look at how their end is reported.
 */
#include "installer/ProcessPackageStarter.h"
#include "installer/Unit_FormMain.h"
#include "tests/installer/ScriptedMedium.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using installer::PackageRun;
using installer::TForm_Main;

namespace {

// The events of a complete installation; a driver setup that fails after starting leaves the same
// list.
const QStringList kFullRun = {"driver-start", "driver-end", "package-start", "package-end", "success"};

// Turns the callback of RunPackageAndWait into a return value by waiting up to 30 seconds for it
// to be called.
PackageRun runToTheEnd(TForm_Main &form, const QString &path)
{
    return testsupport::outcomeOf<PackageRun>(
        [&](auto ended) { form.RunPackageAndWait(path, ended); }, 30000);
}

// The installer window on a scripted medium, started the way the program starts packages.
struct Installation {
    explicit Installation(const QString &folderName = QStringLiteral("medium"))
        : medium(folderName), messages(medium), form(starter, messages, medium.folder())
    {
        // The tests read success or failure from the window's visibility too, so it has to be
        // visible from the start.
        form.show();
    }

    // Clicks the install area and waits until the installer has told how it went.
    void clickInstall()
    {
        // Counts the messages so far, of either kind, since each attempt ends with exactly one of
        // them.
        const auto told = [this] {
            const QStringList events = medium.events();
            return events.count("error") + events.count("success");
        };
        // Taken before the click, because a missing driver setup is reported while the click is
        // still being handled. It also makes a second attempt work: with one "error" already
        // noted, the wait lasts until there are two messages.
        const qsizetype before = told();
        pressInstall();
        testsupport::waitUntil([&] { return told() > before; }, 30000);
    }
    void pressInstall() { QTest::mouseClick(form.findChild<QWidget *>("Image_Button1"), Qt::LeftButton); }
    void clickExit() { QTest::mouseClick(form.findChild<QWidget *>("Image_ButtonExit"), Qt::LeftButton); }

    // The order of these members matters: messages refers to the medium, and the form to the
    // starter, the messages and the medium's folder. The form is therefore built last and
    // destroyed first.
    ScriptedMedium medium;
    installer::ProcessPackageStarter starter;
    RecordingMessages messages;
    TForm_Main form;
};

// Changes the working folder of the whole process for the length of a scope and puts the old one
// back, even when an assertion leaves the test early. A copy would restore the folder a second
// time, so copying is ruled out.
class WorkingFolder {
public:
    // The initializer reads the old folder before the body changes it.
    explicit WorkingFolder(const QString &path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    QString m_previous;
};

}

TEST(InstallFlowTest, MissingDriverSetupFailsAtOnceAndRunsNothing)
{
    Installation installation;
    installation.medium.writePackage(ScriptedMedium::noting("package"));

    installation.clickInstall();

    // The package is present but leaves no event: without a driver setup the installer does not
    // get as far as trying it.
    EXPECT_EQ(installation.medium.events(), QStringList({"error"}));
    EXPECT_TRUE(installation.form.isVisible());
}

TEST(InstallFlowTest, MissingPackageFailsAfterTheDriverSetupEnded)
{
    Installation installation;
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));

    installation.clickInstall();

    // The package is not looked for in advance, so the driver setup has already run when its
    // absence is noticed.
    EXPECT_EQ(installation.medium.events(), QStringList({"driver-start", "driver-end", "error"}));
    EXPECT_TRUE(installation.form.isVisible());
}

TEST(InstallFlowTest, BothPackagesRunInOrderThenSuccessClosesTheWindow)
{
    Installation installation;
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));
    installation.medium.writePackage(ScriptedMedium::noting("package"));

    installation.clickInstall();

    EXPECT_EQ(installation.medium.events(), kFullRun);
    EXPECT_FALSE(installation.form.isVisible());
}

TEST(InstallFlowTest, DriverSetupThatFailsOrIsCancelledStillLetsThePackageRun)
{
    Installation installation;
    // The 1 makes the driver setup end badly. Only its having run counts, so the package follows
    // and the result is still success.
    installation.medium.writeDriver(ScriptedMedium::noting("driver", 1));
    installation.medium.writePackage(ScriptedMedium::noting("package"));

    installation.clickInstall();

    EXPECT_EQ(installation.medium.events(), kFullRun);
}

TEST(InstallFlowTest, PackageThatFailsIsReportedAsAnError)
{
    Installation installation;
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));
    installation.medium.writePackage(ScriptedMedium::noting("package", 1602));

    installation.clickInstall();

    // Unlike that of the driver setup, the package's own result decides the message, and the
    // window stays open after a failure.
    EXPECT_EQ(installation.medium.events(),
              QStringList({"driver-start", "driver-end", "package-start", "package-end", "error"}));
    EXPECT_TRUE(installation.form.isVisible());
}

TEST(InstallFlowTest, FilesThatAreNotExecutableAreNotRun)
{
    {
        Installation installation;
        // Passing false leaves out the permission to execute. A driver setup that cannot be
        // started stops the installation, whereas one that starts and fails does not.
        installation.medium.writeDriver(ScriptedMedium::noting("driver"), false);
        installation.medium.writePackage(ScriptedMedium::noting("package"));
        installation.clickInstall();
        EXPECT_EQ(installation.medium.events(), QStringList({"error"}));
    }
    {
        Installation installation;
        installation.medium.writeDriver(ScriptedMedium::noting("driver"));
        installation.medium.writePackage(ScriptedMedium::noting("package"), false);
        installation.clickInstall();
        EXPECT_EQ(installation.medium.events(), QStringList({"driver-start", "driver-end", "error"}));
    }
}

TEST(InstallFlowTest, FailedInstallationCanBeTriedAgain)
{
    Installation installation;
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));
    // This attempt ends in an error because the package is not there yet. The next one begins
    // again from the driver setup, so its full list follows the three events of the first.
    installation.clickInstall();
    installation.medium.writePackage(ScriptedMedium::noting("package"));

    installation.clickInstall();

    EXPECT_EQ(installation.medium.events(), QStringList({"driver-start", "driver-end", "error"}) + kFullRun);
}

// While a package runs, the window handles its events; a second click on the install area and a
// click on Exit change nothing, and success comes only after the package has ended.
TEST(InstallFlowTest, WaitsForEachPackageWhileTheWindowStaysResponsive)
{
    Installation installation;
    ScriptedMedium &medium = installation.medium;
    // A gated package notes its start and then holds on until the test releases it by this name,
    // which gives the observer time to act while it runs.
    medium.writeDriver(ScriptedMedium::gated("driver", "driver-may-end"));
    medium.writePackage(ScriptedMedium::gated("package", "package-may-end"));

    // The two lists also serve as flags: while one is empty its phase has not been seen, so each
    // branch below acts only once.
    QStringList seenWhileDriverRan;
    QStringList seenWhilePackageRan;
    bool visibleAfterExitClick = false;
    QTimer observer;
    // These ticks arrive only if the installer keeps the event loop running while it waits. If it
    // blocked the loop, no gate would be opened and the expectations after the click would fail.
    QObject::connect(&observer, &QTimer::timeout, [&] {
        const QStringList events = medium.events();
        if (seenWhileDriverRan.isEmpty() && events == QStringList({"driver-start"})) {
            // Both clicks come before the snapshot and the release, so they certainly reach the
            // window while the driver setup is running. A second run that began only later would
            // still show in the final comparison with the full list.
            installation.pressInstall();
            installation.clickExit();
            seenWhileDriverRan = medium.events();
            visibleAfterExitClick = installation.form.isVisible();
            medium.release("driver-may-end");
        } else if (seenWhilePackageRan.isEmpty() && events.endsWith("package-start")) {
            seenWhilePackageRan = events;
            medium.release("package-may-end");
        }
    });
    observer.start(10);

    installation.clickInstall();

    EXPECT_EQ(seenWhileDriverRan, QStringList({"driver-start"}));
    EXPECT_TRUE(visibleAfterExitClick);
    EXPECT_EQ(seenWhilePackageRan, QStringList({"driver-start", "driver-end", "package-start"}));
    EXPECT_EQ(medium.events(), kFullRun);
    EXPECT_FALSE(installation.form.isVisible());
}

class FolderNameTest : public ::testing::TestWithParam<const char *> {};

TEST_P(FolderNameTest, InstallsFromAFolderWithThisName)
{
    // Decoded as UTF-8 because the last name spells its two umlauts as raw bytes.
    Installation installation(QString::fromUtf8(GetParam()));
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));
    installation.medium.writePackage(ScriptedMedium::noting("package"));

    installation.clickInstall();

    EXPECT_EQ(installation.medium.events(), kFullRun);
}

// Blanks at the edges, quotes, a backslash and shell characters would each change the path if it
// were trimmed, split into words or read by a shell on the way to the start.
INSTANTIATE_TEST_SUITE_P(InstallFlowTest, FolderNameTest,
                         ::testing::Values("with blanks in it", "it's \"quoted\"", "semi;colon $(touch x) `y` &z",
                                           "back\\slash", "  leading and trailing  ", "\xc3\xbcml\xc3\xa4ut"));

TEST(InstallFlowTest, PackagesAreTakenFromTheInstallerFolderNotTheWorkingFolder)
{
    // A complete medium of its own: had the installer looked in the working folder, these packages
    // would have run and left events here.
    ScriptedMedium decoy;
    decoy.writeDriver(ScriptedMedium::noting("decoy-driver"));
    decoy.writePackage(ScriptedMedium::noting("decoy-package"));
    const WorkingFolder working(decoy.folder());

    Installation installation;
    installation.medium.writeDriver(ScriptedMedium::noting("driver"));
    installation.medium.writePackage(ScriptedMedium::noting("package"));
    installation.clickInstall();

    EXPECT_EQ(installation.medium.events(), kFullRun);
    EXPECT_TRUE(decoy.events().isEmpty());
}

TEST(InstallFlowTest, InstallerFolderIsTheFolderOfTheRunningExecutable)
{
    ScriptedMedium decoy;
    decoy.writeDriver(ScriptedMedium::noting("decoy-driver"));
    decoy.writePackage(ScriptedMedium::noting("decoy-package"));
    const WorkingFolder working(decoy.folder());
    installer::ProcessPackageStarter starter;
    // Recording into the decoy puts the message and any run of its packages into one list, so a
    // lone "error" rules out both packages.
    RecordingMessages messages(decoy);
    // Without a folder argument the form falls back to the folder of the running program.
    TForm_Main form(starter, messages);

    EXPECT_EQ(form.InstallerFolder(), QCoreApplication::applicationDirPath() + "/");
    // The handler is called directly and the result read without waiting, which works because a
    // missing driver setup is reported before the call returns.
    form.Image_Button1Click();
    EXPECT_EQ(decoy.events(), QStringList({"error"}));
}

TEST(InstallFlowTest, FolderOfExecutableKeepsTheLastSeparator)
{
    // The slash stays at the end so that a file name can be appended as it is; for a program in
    // the root folder only "/" remains.
    EXPECT_EQ(installer::folderOfExecutable("/media/cd/zevurer-oviv-installer"), "/media/cd/");
    EXPECT_EQ(installer::folderOfExecutable("C:/Setup disk/Installer.exe"), "C:/Setup disk/");
    EXPECT_EQ(installer::folderOfExecutable("/installer"), "/");
}

namespace {

// One file to start and the result expected of it; the title names the case when an expectation
// fails.
struct StartCase {
    const char *title;
    QString fileName;
    QString content;
    bool executable;
    PackageRun outcome;
};

}

// Files are started directly, by their path, never through a shell; the exit tells how it went.
TEST(InstallFlowTest, RunPackageAndWaitReportsHowThePackageEnded)
{
    // The line runs between files that never began and those that began and ended badly, so a
    // script that kills itself belongs to the latter. "just words" has no interpreter line: a
    // shell would try to run it as a script, but started directly it is refused by the system.
    const StartCase cases[] = {
        {"ends well", "ok", "#!/bin/sh\nexit 0\n", true, PackageRun::EndedWell},
        {"fails", "fails", "#!/bin/sh\nexit 3\n", true, PackageRun::EndedBadly},
        {"killed", "killed", "#!/bin/sh\nkill -9 $$\n", true, PackageRun::EndedBadly},
        {"not executable", "plain", "#!/bin/sh\nexit 0\n", false, PackageRun::NotStarted},
        {"missing interpreter", "broken", "#!/nonexistent/interpreter\n", true, PackageRun::NotStarted},
        {"not a program", "text", "just words\n", true, PackageRun::NotStarted},
        {"blanks in the name", "a b  c.msi", "#!/bin/sh\nexit 0\n", true, PackageRun::EndedWell},
        {"shell words in the name", "x; touch injected; $(touch injected2)", "#!/bin/sh\nexit 0\n", true,
         PackageRun::EndedWell},
    };
    for (const StartCase &c : cases) {
        // A new medium for each case, so no file left by an earlier one can affect the checks
        // below.
        ScriptedMedium medium;
        medium.writeFile(c.fileName, c.content, c.executable);
        // The touch commands in the last name use relative paths, so their files would appear here
        // if a shell ever read the name.
        const WorkingFolder working(medium.folder());
        installer::ProcessPackageStarter starter;
        RecordingMessages messages(medium);
        TForm_Main form(starter, messages, medium.folder());

        EXPECT_EQ(runToTheEnd(form, medium.folder() + c.fileName), c.outcome) << c.title;
        EXPECT_FALSE(QFile::exists(medium.folder() + "injected")) << c.title;
        EXPECT_FALSE(QFile::exists(medium.folder() + "injected2")) << c.title;
    }
}

TEST(InstallFlowTest, RunPackageAndWaitStartsNoFolder)
{
    ScriptedMedium medium;
    // Creates a folder with the name of the driver setup. Folders normally carry the execute
    // permission too, so checking that alone would not turn it away.
    QDir(medium.folder()).mkpath("Driver/CDM_Setup.exe");
    installer::ProcessPackageStarter starter;
    RecordingMessages messages(medium);
    TForm_Main form(starter, messages, medium.folder());

    EXPECT_EQ(runToTheEnd(form, medium.folder() + "Driver/CDM_Setup.exe"), PackageRun::NotStarted);
    EXPECT_EQ(runToTheEnd(form, medium.folder() + "nothing here"), PackageRun::NotStarted);
}
