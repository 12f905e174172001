/*
 * Checks reading and writing of INI files on raw bytes. Each test writes a file, works on it
 * through IniFile and compares the whole result, so a change to any byte outside the written value
 * fails. Written values reach the disk with flush, which also reports failure.
 */
#include "settings/IniFile.h"
#include "tests/settings/SettingsFixture.h"

using IniFileTest = SettingsFixture;

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCaseAndTrimsValues)
{
    writeFile("; comment\r\n[ComPort]\r\n  portname =  COM7  \r\nTimeOut=250\r\n[other]\r\nTimeOut=9\r\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.readString("COMPORT", "PortName", "x"), "COM7");
    EXPECT_EQ(ini.readInteger("ComPort", "timeout", 0), 250);
    EXPECT_EQ(ini.readInteger("Other", "TimeOut", 0), 9);
    EXPECT_EQ(ini.readString("ComPort", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Missing", "PortName", "dflt"), "dflt");
}

TEST_F(IniFileTest, WriteReplacesOnlyTheValueAndKeepsEveryOtherByte)
{
    // Mixed line ends and bytes that are not valid UTF-8 would not survive a save that decodes the
    // text or normalises its lines.
    const QByteArray original = "; keep me\r\n[A]\r\nKey = old\r\nOther=1\n\n[B]\rx=\xff\xfe\r\n";
    writeFile(original);
    IniFile ini(path());
    ini.writeString("a", "KEY", "new");
    ASSERT_TRUE(ini.flush().written);
    QByteArray expected = original;
    // All up to the equals sign stays, including the space before it; the space after it goes with
    // the old value.
    expected.replace("Key = old", "Key =new");
    EXPECT_EQ(readFile(), expected);
}

TEST_F(IniFileTest, MissingKeysJoinTheirSectionAndMissingSectionsAreAppended)
{
    writeFile("[A]\nx=1\n\n[B]\ny=2");
    IniFile ini(path());
    ini.writeInteger("A", "z", 3);
    ini.writeBool("C", "flag", true);
    ASSERT_TRUE(ini.flush().written);
    // The new key z goes before the blank line that ends its section, and y=2 gets the line end it
    // lacked before [C] follows.
    EXPECT_EQ(readFile(), QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nflag=1\n"));
}

TEST_F(IniFileTest, OddContentReadsWithoutHarm)
{
    QByteArray content = bytes("\x00\x01\xff\n[Remote\nPortNum=77\nno equals sign\n=value without key\n");
    content += QByteArray(10 * 1024 * 1024, 'a') + "\n";
    writeFile(content);
    IniFile ini(path());
    // A section header without its closing bracket still opens the section.
    EXPECT_EQ(ini.readInteger("Remote", "PortNum", 0), 77);
    EXPECT_EQ(ini.readString("Remote", "", "dflt"), "dflt");
    ini.writeInteger("Remote", "PortNum", 5050);
    ASSERT_TRUE(ini.flush().written);
    QByteArray expected = content;
    expected.replace("PortNum=77", "PortNum=5050");
    EXPECT_EQ(readFile(), expected);
}

TEST_F(IniFileTest, FlushIntoAPlaceThatCannotHoldFilesFails)
{
    // Not even root may create files here, so this stands in for a read-only folder.
    IniFile ini("/proc/VudaDoruzada.ini");
    ini.writeInteger("A", "x", 2);
    // The write call returns nothing to check, so the failure shows here.
    EXPECT_FALSE(ini.flush().written);
    EXPECT_FALSE(QFile::exists("/proc/VudaDoruzada.ini"));
}
