/*
 * Checks how TSetup_VudaDoruzada reads, judges and writes its ini file. The constructor loads the
 * file, or creates an empty one, and the destructor saves, so the tests write the file before
 * constructing and read it back only once the object is gone. A file is the program's own only if
 * Type in [Info] matches to the letter; from another file no value is used, and a notice says why.
 * Values in an own file are judged one by one, a bad one giving way to its default.
 */
#include "settings/Unit_setupwaveselector.h"
#include "tests/settings/SettingsFixture.h"

#include <QDir>

#include <memory>

namespace {

// The initial values are the built-in settings, so an empty {} in a case means that nothing from
// the file was taken over.
struct Expected {
    QString portName = "COM1";
    QString baudRate = "38400";
    int timeOut = 1000;
    QString info = "Razir FM Ver1.0";
    bool zeroToPos = true;
    bool debugMode = false;
    int portNum = 5050;
};

struct LoadCase {
    const char *name;
    QByteArray file;
    Expected expected;
};

// Writes a valid Type, so the cases test the rule of the single value and not the rule for foreign
// files. The fragments go in as they are: each must end its own line, or the next section header
// would be glued to its last value.
QByteArray fileWith(const QByteArray &comPort, const QByteArray &device = "", const QByteArray &remote = "")
{
    return "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\n" + comPort + "[Device]\r\n" + device + "[Remote]\r\n" + remote;
}

// Starts from the defaults, so a case names only what the file changes. The plain function pointer
// takes lambdas without captures only.
Expected with(void (*change)(Expected &))
{
    Expected e;
    change(e);
    return e;
}

// Compared byte for byte, so the order of sections and keys, the CRLF line ends and 1 or 0 for the
// flags are all part of what is checked.
const QByteArray kDefaultsFile =
    "[Info]\r\nType=Zevurer-Oviv v1\r\n"
    "[ComPort]\r\nPortName=COM1\r\nBaudRate=38400\r\nTimeOut=1000\r\n"
    "[Device]\r\nInfo=Razir FM Ver1.0\r\nZeroToPos=1\r\nDebugMode=0\r\n"
    "[Remote]\r\nPortNum=5050\r\n";

}

class SetupTest : public SettingsFixture {
protected:
    void expectFields(const TSetup_VudaDoruzada &setup, const Expected &e, const char *name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(setup.PortName, e.portName);
        EXPECT_EQ(setup.BaudRate, e.baudRate);
        EXPECT_EQ(setup.TimeOut, e.timeOut);
        EXPECT_EQ(setup.Info, e.info);
        EXPECT_EQ(setup.ZeroToPos, e.zeroToPos);
        EXPECT_EQ(setup.DebugMode, e.debugMode);
        EXPECT_EQ(setup.PortNum, e.portNum);
    }
};

TEST_F(SetupTest, LoadAcceptsOrReplacesEachValueByItsRule)
{
    // The numbers sit on both sides of each limit: TimeOut=100 and 60000 are kept, 99 and 60001
    // fall back to 1000; port numbers 1 and 65535 are kept, 0 and 65536 become 5050. COMX shows
    // that what follows COM need not be a digit, and DebugMode=2 that any readable number but 0
    // may count as true. A header without its bracket still opens its section, since TimeOut=200
    // is taken from one.
    const LoadCase cases[] = {
        {"foreign type", "[Info]\nType=zevurer-oviv v1\n[ComPort]\nPortName=COM5\n", {}},
        {"no type", "[ComPort]\nPortName=COM5\n", {}},
        {"all values", fileWith("PortName=COM12\r\nBaudRate=9600\r\nTimeOut=500\r\n", "Info=Other\r\nZeroToPos=0\r\nDebugMode=1\r\n", "PortNum=6000\r\n"),
         with([](Expected &e) { e.portName = "COM12"; e.baudRate = "9600"; e.timeOut = 500; e.info = "Other"; e.zeroToPos = false; e.debugMode = true; e.portNum = 6000; })},
        {"lower-case port", fileWith("PortName=com3\r\n"), {}},
        {"three-character port", fileWith("PortName=COM\r\n"), {}},
        {"COMX kept", fileWith("PortName=COMX\r\n"), with([](Expected &e) { e.portName = "COMX"; })},
        {"baud abc", fileWith("BaudRate=abc\r\n"), {}},
        {"baud 99", fileWith("BaudRate=99\r\n"), {}},
        {"baud 1000000", fileWith("BaudRate=1000000\r\n"), with([](Expected &e) { e.baudRate = "1000000"; })},
        {"timeout 99", fileWith("TimeOut=99\r\n"), {}},
        {"timeout 100", fileWith("TimeOut=100\r\n"), with([](Expected &e) { e.timeOut = 100; })},
        {"timeout 60000", fileWith("TimeOut=60000\r\n"), with([](Expected &e) { e.timeOut = 60000; })},
        {"timeout 60001", fileWith("TimeOut=60001\r\n"), {}},
        {"port number 0", fileWith("", "", "PortNum=0\r\n"), {}},
        {"port number 65536", fileWith("", "", "PortNum=65536\r\n"), {}},
        {"port number 1", fileWith("", "", "PortNum=1\r\n"), with([](Expected &e) { e.portNum = 1; })},
        {"port number 65535", fileWith("", "", "PortNum=65535\r\n"), with([](Expected &e) { e.portNum = 65535; })},
        {"debug 2", fileWith("", "DebugMode=2\r\n"), with([](Expected &e) { e.debugMode = true; })},
        {"debug text", fileWith("", "DebugMode=yes\r\n"), {}},
        {"binary bytes", bytes("\x00\xff\xfe[Info\x00]\n=\n"), {}},
        {"section never closes", "[Info\nType=Zevurer-Oviv v1\n[ComPort\nTimeOut=200\n", with([](Expected &e) { e.timeOut = 200; })},
    };
    for (const LoadCase &c : cases) {
        // Has to come first in each pass: the setup of the pass before saved over the file when it
        // was destroyed.
        writeFile(c.file);
        TSetup_VudaDoruzada setup(folder(), "VudaDoruzada.ini");
        expectFields(setup, c.expected, c.name);
    }
}

TEST_F(SetupTest, FirstStartCreatesAnEmptyFileAndWritesAllKeysAtExit)
{
    // Held by pointer so that the test can end its life with reset and then look at what the exit
    // wrote.
    auto setup = std::make_unique<TSetup_VudaDoruzada>(folder(), "VudaDoruzada.ini");
    EXPECT_TRUE(setup->isOpen());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(readFile().isEmpty());
    expectFields(*setup, {}, "first start");
    setup.reset();
    EXPECT_EQ(readFile(), kDefaultsFile);
}

TEST_F(SetupTest, ForeignValuesAreReplacedAndOtherSectionsSurviveASave)
{
    writeFile("[Info]\r\nType=Unknown\r\n[ComPort]\r\nPortName=COM9\r\nTimeOut=5\r\n[Mine]\r\n; my note\r\nColour=blue\r\n");
    {
        // The inner block ends the object before the file is read; the save happens at its closing
        // brace.
        TSetup_VudaDoruzada setup(folder(), "VudaDoruzada.ini");
        setup.PortName = "COM4";
    }
    // Known keys keep their place in the file, so PortName and TimeOut are changed where they
    // stood, while the missing BaudRate goes to the end of its section and the missing sections to
    // the end of the file. COM9 would have been a valid name, but COM4 was set after loading.
    EXPECT_EQ(readFile(),
              "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM4\r\nTimeOut=1000\r\nBaudRate=38400\r\n"
              "[Mine]\r\n; my note\r\nColour=blue\r\n"
              "[Device]\r\nInfo=Razir FM Ver1.0\r\nZeroToPos=1\r\nDebugMode=0\r\n[Remote]\r\nPortNum=5050\r\n");
}

// Only a file that holds something of someone else's is worth a word; the program's own file,
// a new one and an empty one are not.
TEST_F(SetupTest, AForeignFileIsToldWhyItIsNotUsedAndWhatHappensAtExit)
{
    // A null why marks a file that must give no notice at all.
    const struct {
        const char *name;
        QByteArray file;
        const char *why;
    } cases[] = {
        {"no type line", "[Device]\r\nDebugMode=1\r\n", "it has no line Type=Zevurer-Oviv v1 in its section [Info]"},
        {"other letter case", "[Info]\r\nType=zevurer-oviv v1\r\n",
         "its [Info] Type is \"zevurer-oviv v1\", not \"Zevurer-Oviv v1\""},
        {"other program", "[Info]\nType=Unknown\n", "its [Info] Type is \"Unknown\", not \"Zevurer-Oviv v1\""},
        {"empty", "", nullptr},
        {"the program's own", kDefaultsFile, nullptr},
    };
    for (const auto &c : cases) {
        writeFile(c.file);
        TSetup_VudaDoruzada setup(folder(), "VudaDoruzada.ini");
        if (!c.why) {
            EXPECT_EQ(setup.foreignFileNotice(), QString()) << c.name;
            EXPECT_EQ(setup.foreignFileWindowNotice(), QString()) << c.name;
            continue;
        }
        EXPECT_EQ(setup.foreignFileWindowNotice(),
                  QStringLiteral("Settings file %1 is not the program's (no Type=Zevurer-Oviv v1 in [Info]): its keys "
                                 "will be written over at exit.")
                      .arg(QDir::toNativeSeparators(path())))
            << c.name;
        // This longer text quotes the Type found in the file and shows the path as given, while
        // the window's text uses native separators and one fixed reason.
        EXPECT_EQ(setup.foreignFileNotice(),
                  QStringLiteral("Settings file %1 not used: %2. The built-in settings apply; at exit the program "
                                 "writes its eight keys (Type=Zevurer-Oviv v1 among them) over the file's values, "
                                 "keeping its other lines.")
                      .arg(path(), QString::fromLatin1(c.why)))
            << c.name;
    }
    // The last pass left a saved file behind; without removing it this would test the program's
    // own file again and not a first start.
    QFile::remove(path());
    EXPECT_EQ(TSetup_VudaDoruzada(folder(), "VudaDoruzada.ini").foreignFileNotice(), QString()) << "first start";
}

TEST_F(SetupTest, UnusablePlacesLeaveTheSettingsClosedWithDefaults)
{
    const QString places[] = {"/proc/", m_dir.path() + "/"};
    // Puts a directory where the second place would have its settings file, so the name exists but
    // cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/VudaDoruzada.ini"));
    for (const QString &place : places) {
        TSetup_VudaDoruzada setup(place, "VudaDoruzada.ini");
        EXPECT_FALSE(setup.isOpen()) << place.toStdString();
        EXPECT_FALSE(setup.Save());
        expectFields(setup, {}, "unusable");
    }
    EXPECT_FALSE(QFile::exists("/proc/VudaDoruzada.ini"));
}
