#pragma once

#include "settings/IniFile.h"

#include <QString>

#include <memory>

// Owns the settings' INI file. The file is held open from construction to destruction; a
// file that can be neither opened nor created leaves the settings closed, and then nothing
// is read from or written to disk.
class TSetup_Base {
public:
    TSetup_Base() = default;
    TSetup_Base(const TSetup_Base &) = delete;
    TSetup_Base &operator=(const TSetup_Base &) = delete;
    virtual ~TSetup_Base();

    virtual bool Load() = 0;
    virtual bool Save() = 0;
    virtual void SetDefaults() = 0;

    bool OpenIniFile(const QString &path);
    void CloseIniFile();

    bool isOpen() const { return m_open; }

protected:
    IniFile *iniFile() const { return m_iniFile.get(); }

private:
    std::unique_ptr<IniFile> m_iniFile;
    bool m_open = false;
};
