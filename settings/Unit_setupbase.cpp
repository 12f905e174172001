#include "settings/Unit_setupbase.h"

#include <QFile>

TSetup_Base::~TSetup_Base()
{
    CloseIniFile();
}

bool TSetup_Base::OpenIniFile(const QString &path)
{
    if (m_open)
        CloseIniFile();
    if (path.isEmpty())
        return false;

    // Opening for reading an existing file, or creating it empty, proves the place usable
    // before any setting is taken from it.
    QFile file(path);
    const bool usable = file.exists() ? file.open(QIODevice::ReadOnly)
                                      : file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!usable)
        return false;
    file.close();

    m_iniFile = std::make_unique<IniFile>(path);
    m_open = true;
    return m_open;
}

void TSetup_Base::CloseIniFile()
{
    m_iniFile.reset();
    m_open = false;
}
