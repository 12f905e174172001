/*
 * Runs the project's medium and setup scripts end to end and judges each run by its exit code, its
 * merged output and the files it leaves. make-medium turns a temporary build folder into a medium;
 * the package step then runs from that medium, or through the installer form, while the driver
 * setup runs straight from the source folder. The fixture changes this process's environment
 * before a test body starts, so environment() and the programs started with it see the temporary
 * home folder. Some checks depend on the user: they are skipped, left out or moved to the user
 * nobody through setpriv.
 */
#include "installer/MessageBoxMessages.h"
#include "installer/ProcessPackageStarter.h"
#include "installer/Unit_FormMain.h"
#include "tests/installer/ScriptedMedium.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// The build passes both paths in as string literals, which QStringLiteral requires.
const QString kSourceDir = QStringLiteral(ZO_SOURCE_DIR);
const QString kInstallerExecutable = QStringLiteral(ZO_INSTALLER_EXECUTABLE);
// Started directly as a program in spite of its suffix, so the file on the medium needs the
// execute right.
const QString kPackageName = QStringLiteral("Zevurer-Oviv v1.0 Installer.msi");

// exitCode stays -1 for a program that did not start, did not finish in time or crashed. A bare
// check for a non-zero code therefore passes in those cases too, so a test that expects a failure
// has to look at the output as well.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends, for at most two minutes. The environment replaces the inherited
// one completely, so callers start from environment() and change single variables. Arguments go
// over as a list without a shell, so spaces and quotes in them need no escaping.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Errors and normal output land in one text, so a check on a message need not know which
    // stream a script used.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The program sees the end of its input at once; a script that asks a question would otherwise
    // wait until the time-out.
    process.closeWriteChannel();
    // False after a failed start as well as after a time-out. The QProcess destructor then kills a
    // program that is still running.
    if (!process.waitForFinished(120000))
        return {};
    // exitCode() has a meaning only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Creates missing parent folders and replaces an existing file. A failed ASSERT_TRUE leaves only
// this function: the test is marked as failed, but its caller goes on.
void writeExecutable(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Others may read and run the file because some tests start these scripts as the user nobody.
    // The rights are set after closing, when the content is complete.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// A missing or unreadable file gives the same empty string as an empty file. The rights prompt
// test relies on this when no call was noted and the file does not exist.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The effective user decides what a started program may do, so it is asked for rather than the
// real one.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Folders usually carry the execute bit too, hence the additional isFile().
bool isExecutableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

// Sets an environment variable of this process, or removes it, until the end of the scope.
class EnvironmentChange {
public:
    // The old value is saved in the initializer list, before set() overwrites it. An unset
    // variable is remembered as nullopt and not as an empty value, so the destructor can remove it
    // again instead of leaving it empty.
    EnvironmentChange(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentChange() { set(m_previous); }
    // A copy would restore the old value a second time, possibly in the middle of the other
    // object's scope.
    EnvironmentChange(const EnvironmentChange &) = delete;
    EnvironmentChange &operator=(const EnvironmentChange &) = delete;

private:
    // Shared by constructor and destructor: a value is set, nullopt removes the variable.
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the fixture passes string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// A build folder with the real installer and a stand-in application that tells where it runs.
class MediumTest : public ::testing::Test {
protected:
    // The initializers run in the order of the member declarations: the folder paths first, then
    // the environment changes, which need home. Scripts run by a test therefore find HOME in the
    // temporary folder and no XDG_DATA_HOME that could lead them to the developer's own files.
    MediumTest()
        : build(root.filePath("build")),
          home(root.filePath("home")),
          homeChange("HOME", home.toUtf8()),
          dataHomeChange("XDG_DATA_HOME", std::nullopt),
          // The driver setup run by the installer must never change this machine's groups, even
          // when the tests run through sudo.
          sudoUserChange("SUDO_USER", std::nullopt),
          pkexecChange("PKEXEC_UID", std::nullopt),
          // Nor may it raise the desktop's rights prompt or a dialog on a developer's screen.
          displayChange("DISPLAY", std::nullopt),
          waylandChange("WAYLAND_DISPLAY", std::nullopt)
    {
        // QFile::copy() creates no folders, so build/bin has to exist before the installer is
        // copied into it. The copy keeps the permissions of its source and stays executable.
        QDir().mkpath(home);
        QDir().mkpath(build + "/bin");
        QFile::copy(kInstallerExecutable, build + "/bin/zevurer-oviv-installer");
    }

    // Not part of the constructor, so that a test can leave the application out. The script prints
    // the folder of its own $0, which shows from where the installed copy was started.
    void writeApplication() const
    {
        writeExecutable(build + "/bin/zevurer-oviv", "#!/bin/sh\necho \"application started in $(dirname \"$0\")\"\n");
    }

    // The options go before the medium's path, which is the last argument. The result is returned
    // unchecked because one test expects a refusal.
    ProgramRun makeMedium(const QString &medium, const QStringList &options = {}) const
    {
        return runProgram(kSourceDir + "/scripts/make-medium", QStringList{"--build", build} + options + QStringList{medium},
                          environment());
    }

    // A medium that carries a Debian package; the package step only hands its path on.
    QString makeMediumWithDebianPackage()
    {
        writeApplication();
        const QString deb = root.filePath("zevurer-oviv_1.0_amd64.deb");
        // The content is no real package; the tests look only at what is done with the path or at
        // the installation without it.
        writeExecutable(deb, "a stand-in for the package file");
        const QString medium = root.filePath("medium");
        const ProgramRun made = makeMedium(medium, {"--deb", deb});
        // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void.
        // After a failure the path is still returned and the test goes on.
        EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
        EXPECT_TRUE(QFileInfo(medium + "/Software/zevurer-oviv_1.0_amd64.deb").isFile());
        return medium;
    }

    // Read afresh at each call, so it includes the fixture's changes.
    static QProcessEnvironment environment() { return QProcessEnvironment::systemEnvironment(); }

    // The place the XDG rules give for user data when XDG_DATA_HOME is not set, as the fixture
    // arranges.
    QString dataHome() const { return home + "/.local/share"; }

    // Must stay the first member: build and home are made from its path. It is also destroyed
    // last, after the environment has been restored, and then removes the folder with its content.
    QTemporaryDir root;
    const QString build;
    const QString home;

private:
    // Declared after home, whose value homeChange reads while it is constructed. Each one restores
    // its variable when the fixture ends.
    EnvironmentChange homeChange;
    EnvironmentChange dataHomeChange;
    EnvironmentChange sudoUserChange;
    EnvironmentChange pkexecChange;
    EnvironmentChange displayChange;
    EnvironmentChange waylandChange;
};

}

// writeApplication() is left out on purpose, so the build folder holds the installer alone. The
// message is checked besides the exit code because -1 from a script that never ran would pass as a
// refusal.
TEST_F(MediumTest, MakeMediumRefusesWithoutTheApplication)
{
    const QString medium = root.filePath("medium");

    const ProgramRun run = makeMedium(medium);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(build + "/bin/zevurer-oviv is missing")) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(medium + "/Software/" + kPackageName));
}

// The only test here that takes the whole path through the form: make the medium, click, wait for
// the box, then run what was installed.
TEST_F(MediumTest, InstallerInstallsTheApplicationFromAMadeMedium)
{
    writeApplication();
    writeExecutable(build + "/bin/zevurer-oviv-sim", "#!/bin/sh\necho simulated instrument\n");
    // The space in the name checks that paths are passed on in one piece, from make-medium to the
    // installed menu entry.
    const QString medium = root.filePath("install medium");
    const ProgramRun made = makeMedium(medium);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    EXPECT_TRUE(isExecutableFile(medium + "/zevurer-oviv-installer"));
    EXPECT_TRUE(isExecutableFile(medium + "/Driver/CDM_Setup.exe"));
    EXPECT_TRUE(isExecutableFile(medium + "/Software/" + kPackageName));

    installer::ProcessPackageStarter starter;
    // Serves only as the log for the message boxes; the installer works on the made medium. It
    // must outlive messages, which keeps a reference to it.
    ScriptedMedium boxLog;
    RecordingMessages messages(boxLog);
    // The form expects its folder to end with a separator.
    installer::TForm_Main form(starter, messages, medium + "/");
    form.show();
    // The button is looked up by its object name, so renaming it in the form breaks this test.
    QTest::mouseClick(form.findChild<QWidget *>("Image_Button1"), Qt::LeftButton);
    // The installation runs while the event loop turns; the first noted box ends the wait, after
    // at most a minute.
    testsupport::waitUntil([&] { return !boxLog.events().isEmpty(); }, 60000);
    // Fails for an error box and also for an empty list, which means that the time ran out.
    ASSERT_EQ(boxLog.events(), QStringList({"success"}));

    const QString installed = dataHome() + "/zevurer-oviv";
    const ProgramRun application = runProgram(installed + "/zevurer-oviv", {}, environment());
    EXPECT_EQ(application.exitCode, 0);
    // Proves that the installed copy ran, and not the one in the build folder or on the medium.
    EXPECT_EQ(application.output, "application started in " + installed + "\n");
    EXPECT_TRUE(isExecutableFile(installed + "/zevurer-oviv-sim"));
    const QString entry = readText(dataHome() + "/applications/zevurer-oviv.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=\"" + installed + "/zevurer-oviv\"\n")) << entry.toStdString();
}

TEST_F(MediumTest, SimulatorIsLeftOutWhenItWasNotBuilt)
{
    writeApplication();
    const QString medium = root.filePath("medium");
    ASSERT_EQ(makeMedium(medium).exitCode, 0);

    // The prefix is the application folder itself: the program is expected directly in it, with no
    // subfolder of its own name.
    const QString prefix = root.filePath("programs");
    const ProgramRun install = runProgram(medium + "/Software/" + kPackageName, {"--prefix", prefix}, environment());

    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    EXPECT_TRUE(install.output.contains("Installed zevurer-oviv into " + prefix)) << install.output.toStdString();
    EXPECT_TRUE(isExecutableFile(prefix + "/zevurer-oviv"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/zevurer-oviv-sim"));
}

// The menu entry's Exec line is a quoted command line inside an escaped string: a backslash
// becomes four, a quote, a dollar and a backtick get one, a percent sign is doubled.
TEST_F(MediumTest, PackageQuotesAnUnusualFolderInTheMenuEntry)
{
    writeApplication();
    const QString medium = root.filePath("medium");
    ASSERT_EQ(makeMedium(medium).exitCode, 0);
    // The folder has each character with a special meaning in the shell or in a menu entry: both
    // kinds of quotes, a dollar, backticks, a percent sign, a backslash and spaces.
    const QString folder = "it's \"odd\" $HOME `x` 100% back\\slash";
    const QString prefix = root.filePath(folder);

    const ProgramRun install = runProgram(medium + "/Software/" + kPackageName, {"--prefix", prefix}, environment());

    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    // Starting the program from the odd folder shows that the files went to exactly this path,
    // with $HOME and `x` taken literally.
    const ProgramRun application = runProgram(prefix + "/zevurer-oviv", {}, environment());
    EXPECT_EQ(application.output, "application started in " + prefix + "\n");
    const QString entry = readText(dataHome() + "/applications/zevurer-oviv.desktop");
    // With the C++ escapes resolved, the file has two backslashes before each quote, dollar and
    // backtick: one from quoting the command, doubled by the string's escaping. The single
    // backslash in back\slash ends as four, and 100% as 100%%. The apostrophe and the spaces stay
    // as they are. root.path() is inserted unchanged, so the temporary folder's path must not
    // contain such characters.
    const QString quoted = root.path() + "/it's \\\\\"odd\\\\\" \\\\$HOME \\\\`x\\\\` 100%% back\\\\\\\\slash";
    EXPECT_TRUE(entry.contains("\nExec=\"" + quoted + "/zevurer-oviv\"\n")) << entry.toStdString();
}

TEST_F(MediumTest, PackageWithoutItsFilesFailsClearly)
{
    // Only the package script is copied, into a folder without the files that make-medium puts
    // beside it.
    const QString package = root.filePath("bare.msi");
    QFile::copy(kSourceDir + "/installer/medium/package-install.sh", package);
    // Sets the execute right itself instead of depending on the rights the script has in the
    // source folder.
    QFile(package).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const ProgramRun install = runProgram(package, {}, environment());

    EXPECT_EQ(install.exitCode, 1);
    EXPECT_TRUE(install.output.contains("the package carries no files")) << install.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataHome() + "/zevurer-oviv"));
}

// The unchanged group file and the heading are checked for each user. The rest needs root and an
// existing group dialout, because only then is the outcome known beforehand.
TEST_F(MediumTest, DriverSetupDryRunTellsAndChangesNothing)
{
    const QString groupsBefore = readText("/etc/group");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Hides the fixture's folder of the same name for the rest of this test.
    const bool root = runProgram("id", {"-u"}, environment).output.trimmed() == "0";
    // The fixture removed SUDO_USER. Naming nobody here gives the setup a user to work for, as if
    // root had come through sudo.
    if (root)
        environment.insert("SUDO_USER", "nobody");

    const ProgramRun setup = runProgram(kSourceDir + "/installer/medium/driver-setup.sh", {"--dry-run"}, environment);

    EXPECT_EQ(readText("/etc/group"), groupsBefore);
    EXPECT_TRUE(setup.output.startsWith("Zevurer-Oviv USB serial adapter setup\n")) << setup.output.toStdString();
    if (root && runProgram("getent", {"group", "dialout"}, environment).exitCode == 0) {
        EXPECT_EQ(setup.exitCode, 3);
        EXPECT_TRUE(setup.output.contains("the user nobody must become a member of the group dialout"))
            << setup.output.toStdString();
        EXPECT_TRUE(setup.output.contains("Dry run: nothing changed.")) << setup.output.toStdString();
    }
}

// As root the package step hands the Debian package to apt-get. A stand-in apt-get first on the
// PATH records the call: the real one would install onto the machine that runs the tests.
TEST_F(MediumTest, PackageStepWithRightsInstallsTheDebianPackageForAllUsers)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "the package step installs for all users only as root";
    const QString medium = makeMediumWithDebianPackage();
    const QString tools = root.filePath("tools");
    // Writes each argument on a line of its own into a file beside the script, so that the
    // boundaries between arguments can be checked too.
    writeExecutable(tools + "/apt-get", "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/apt-get.arguments\"\n");
    QProcessEnvironment withTools = environment();
    // Put in front of the old PATH, so this apt-get is found first while the other tools stay
    // reachable.
    withTools.insert("PATH", tools + ":" + withTools.value("PATH"));

    const ProgramRun install = runProgram(medium + "/Software/" + kPackageName, {}, withTools);

    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    // The expected path has its symbolic links resolved, since the temporary folder may itself be
    // reached through one.
    const QString deb = QFileInfo(medium + "/Software/zevurer-oviv_1.0_amd64.deb").canonicalFilePath();
    EXPECT_EQ(readText(tools + "/apt-get.arguments"), "install\n-y\n" + deb + "\n");
    EXPECT_TRUE(install.output.contains("Installing zevurer-oviv_1.0_amd64.deb for all users with apt-get"))
        << install.output.toStdString();
    // An installation for all users must not leave a second copy in the home folder.
    EXPECT_FALSE(QFileInfo::exists(dataHome() + "/zevurer-oviv"));
}

// An ordinary user starts the package directly. Root gives up its rights through setpriv first, so
// the same branch of the script is tested either way.
TEST_F(MediumTest, PackageStepWithoutRightsInstallsForTheUserAndSaysSo)
{
    const QString medium = makeMediumWithDebianPackage();
    const QString package = medium + "/Software/" + kPackageName;
    QString program = package;
    QStringList arguments;
    if (runningAsRoot()) {
        // Run as the user nobody, who must be able to read the medium and write the home folder.
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // QTemporaryDir makes its folder accessible to the owner only, which would lock nobody out
        // of everything below it.
        ASSERT_TRUE(QFile::setPermissions(root.path(), readable));
        // The package step has to create .local/share in here as nobody, so others need the right
        // to write.
        ASSERT_TRUE(QFile::setPermissions(home, readable | QFile::WriteGroup | QFile::WriteOther));
        program = QStringLiteral("setpriv");
        // --clear-groups drops root's additional groups, which could otherwise still grant access.
        // HOME stays the fixture's folder, as setpriv passes the environment on.
        arguments = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", package};
    }

    const ProgramRun install = runProgram(program, arguments, environment());

    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    EXPECT_TRUE(install.output.contains(
        "Installing zevurer-oviv_1.0_amd64.deb for all users needs administrator rights: installing for this user only."))
        << install.output.toStdString();
    EXPECT_TRUE(isExecutableFile(dataHome() + "/zevurer-oviv/zevurer-oviv"));
}

TEST_F(MediumTest, DriverSetupOfAnOrdinaryUserAsksForRightsAndTellsTheOutcomeInADialog)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // If id cannot be run, the output is empty and the test is skipped as well.
    if (runProgram("id", {"-u"}, environment).output.trimmed() != "0")
        GTEST_SKIP() << "running the setup as another user needs root";
    if (runProgram("getent", {"group", "dialout"}, environment).exitCode != 0 ||
        runProgram("id", {"-nG", "nobody"}, environment).output.split(' ').contains("dialout"))
        GTEST_SKIP() << "this system has no group dialout that nobody lacks";

    // Stand-ins for the desktop's rights prompt and dialog tool, which note how they were called.
    const QString desk = root.filePath("desk");
    const QString calls = desk + "/calls";
    QDir().mkpath(desk);
    // Others need to pass through the temporary folder to reach desk, as the setup runs as nobody.
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther);
    QFile::setPermissions(desk, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther);
    const QString groupsBefore = readText("/etc/group");

    struct Case {
        const char *name;
        const char *display;
        int pkexecExit;
        int setupExit;
        QStringList expectedCalls;
    };
    const Case cases[] = {
        {"rights given", ":99", 0, 0,
         {"pkexec /usr/sbin/usermod -a -G dialout nobody",
          "zenity --info Added the user nobody to the group dialout. It takes effect at nobody's next login."}},
        {"rights refused", ":99", 126, 3,
         {"pkexec /usr/sbin/usermod -a -G dialout nobody",
          "zenity --warning The administrator rights were not given: nothing changed. To use the instrument, run\n"
          "    sudo usermod -aG dialout nobody, then log in again"}},
        {"no desktop", "", 0, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(calls);
        // Written anew for each case because the exit code is part of the script. $* joins the
        // arguments into one line.
        writeExecutable(desk + "/pkexec", QByteArray("#!/bin/sh\nprintf 'pkexec %s\\n' \"$*\" >>") + calls.toUtf8() +
                                              "\nexit " + QByteArray::number(c.pkexecExit) + "\n");
        // Notes the kind of box from the first argument and the text from the fourth, without its
        // --text= prefix. The setup must keep this argument order for the comparison to hold.
        writeExecutable(desk + "/zenity", QByteArray("#!/bin/sh\nprintf 'zenity %s %s\\n' \"$1\" \"${4#--text=}\" >>") +
                                              calls.toUtf8() + "\n");
        QProcessEnvironment user = environment;
        user.insert("PATH", desk + ":" + environment.value("PATH"));
        user.insert("DISPLAY", c.display);
        user.remove("WAYLAND_DISPLAY");
        // The script is started from the source folder, which nobody must therefore be able to
        // read.
        const ProgramRun setup = runProgram(
            "setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                        kSourceDir + "/installer/medium/driver-setup.sh"},
            user);
        EXPECT_EQ(setup.exitCode, c.setupExit) << setup.output.toStdString();
        const QString called = readText(calls);
        // Compared as one text and not line by line, since the warning itself contains a line
        // break.
        EXPECT_EQ(called, c.expectedCalls.isEmpty() ? QString() : c.expectedCalls.join('\n') + '\n');
        // With no dialog to show it, the advice has to appear in the setup's own output.
        if (c.expectedCalls.isEmpty()) {
            EXPECT_TRUE(setup.output.contains("sudo usermod -aG dialout nobody, then log in again"))
                << setup.output.toStdString();
        }
    }
    EXPECT_EQ(readText("/etc/group"), groupsBefore);
}
