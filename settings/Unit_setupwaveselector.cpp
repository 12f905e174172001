#include "settings/Unit_setupwaveselector.h"

#include "common/NumberText.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace settingskeys;

namespace {

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

}

TSetup_VudaDoruzada::TSetup_VudaDoruzada(const QString &folder, const QString &fileName)
    : folder(folder)
    , fileName(fileName)
{
    OpenIniFile(folder + fileName);
    if (!Load()) {
        noteForeignFile();
        SetDefaults();
    }
}

// A file written by hand without the Type line is not read, and its values are replaced at
// exit: whoever wrote it learns so from the error output and, for a program started from the
// menu, with no error output in sight, from the window.
void TSetup_VudaDoruzada::noteForeignFile()
{
    const IniFile *ini = iniFile();
    const QString path = folder + fileName;
    if (!isOpen() || !ini || QFileInfo(path).size() == 0)
        return;
    const QLatin1String fileType(kFileType);
    const QLatin1String section(kSectionInfo);
    const QString type = ini->readString(kSectionInfo, kKeyType, QString());
    const QString why = type.isEmpty() ? QStringLiteral("it has no line Type=%1 in its section [%2]").arg(fileType, section)
                                       : QStringLiteral("its [%1] Type is \"%2\", not \"%3\"").arg(section, type, fileType);
    m_foreignFileNotice = QStringLiteral("Settings file %1 not used: %2. The built-in settings apply; at exit the "
                                         "program writes its eight keys (Type=%3 among them) over the file's values, "
                                         "keeping its other lines.")
                              .arg(path, why, fileType);
    m_foreignFileWindowNotice = QStringLiteral("Settings file %1 is not the program's (no Type=%2 in [%3]): its keys "
                                               "will be written over at exit.")
                                    .arg(QDir::toNativeSeparators(path), fileType, section);
    std::fprintf(stderr, "%s\n", qPrintable(m_foreignFileNotice));
}

TSetup_VudaDoruzada::~TSetup_VudaDoruzada()
{
    // The last word on the settings comes when the program ends, often with no window left
    // to show it: standard error is where it can still be read.
    if (!Save() && isOpen())
        std::fprintf(stderr, "Settings not saved to %s: %s\n", qPrintable(folder + fileName),
                     qPrintable(m_saveError));
    CloseIniFile();
}

bool TSetup_VudaDoruzada::Load()
{
    const IniFile *ini = iniFile();
    if (!isOpen() || !ini)
        return false;
    if (ini->readString(kSectionInfo, kKeyType, kUnknownType) != QLatin1String(kFileType))
        return false;

    PortName = ini->readString(kSectionComPort, kKeyPortName, kDefaultPortName);
    if (PortName.size() < kMinPortNameLength || !PortName.startsWith(QLatin1String(kPortPrefix)))
        PortName = kDefaultPortName;

    BaudRate = ini->readString(kSectionComPort, kKeyBaudRate, kDefaultBaudRate);
    if (!inRange(numbertext::parseInteger(BaudRate, 0), kMinBaudRate, kMaxBaudRate))
        BaudRate = kDefaultBaudRate;

    TimeOut = ini->readInteger(kSectionComPort, kKeyTimeOut, kDefaultTimeOut);
    if (!inRange(TimeOut, kMinTimeOut, kMaxTimeOut))
        TimeOut = kDefaultTimeOut;

    Info = ini->readString(kSectionDevice, kKeyInfo, kDefaultInfo);
    ZeroToPos = ini->readBool(kSectionDevice, kKeyZeroToPos, kDefaultZeroToPos);
    DebugMode = ini->readBool(kSectionDevice, kKeyDebugMode, kDefaultDebugMode);

    PortNum = ini->readInteger(kSectionRemote, kKeyPortNum, kDefaultPortNum);
    if (!inRange(PortNum, kMinPortNum, kMaxPortNum))
        PortNum = kDefaultPortNum;
    return true;
}

bool TSetup_VudaDoruzada::Save()
{
    IniFile *ini = iniFile();
    if (!isOpen() || !ini)
        return false;
    // Lines the user changed or added while the program ran stay; only the program's keys
    // get the program's values.
    ini->reload();
    ini->writeString(kSectionInfo, kKeyType, kFileType);
    ini->writeString(kSectionComPort, kKeyPortName, PortName);
    ini->writeString(kSectionComPort, kKeyBaudRate, BaudRate);
    ini->writeInteger(kSectionComPort, kKeyTimeOut, TimeOut);
    ini->writeString(kSectionDevice, kKeyInfo, Info);
    ini->writeBool(kSectionDevice, kKeyZeroToPos, ZeroToPos);
    ini->writeBool(kSectionDevice, kKeyDebugMode, DebugMode);
    ini->writeInteger(kSectionRemote, kKeyPortNum, PortNum);
    const filewrite::Outcome outcome = ini->flush();
    m_saveError = outcome.error;
    return outcome.written;
}

void TSetup_VudaDoruzada::SetDefaults()
{
    PortName = kDefaultPortName;
    BaudRate = kDefaultBaudRate;
    TimeOut = kDefaultTimeOut;
    Info = kDefaultInfo;
    ZeroToPos = kDefaultZeroToPos;
    DebugMode = kDefaultDebugMode;
    PortNum = kDefaultPortNum;
}
