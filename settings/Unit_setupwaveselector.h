#pragma once

#include "settings/Unit_setupbase.h"

#include <QString>

// The application's settings in VudaDoruzada.ini: read once when constructed, written once
// when destroyed, onto the file as it is then. The main window reads and changes the fields
// directly.
class TSetup_VudaDoruzada : public TSetup_Base {
public:
    TSetup_VudaDoruzada(const QString &folder, const QString &fileName);
    ~TSetup_VudaDoruzada() override;

    bool Load() override;
    bool Save() override;
    void SetDefaults() override;

    // Why the file found at construction is not used and what happens to it at exit; empty
    // when the file is the program's own, new, or empty.
    const QString &foreignFileNotice() const { return m_foreignFileNotice; }
    // The same in the few words the window has room for: the file, and that its keys go at exit.
    const QString &foreignFileWindowNotice() const { return m_foreignFileWindowNotice; }

    const QString folder;
    const QString fileName;

    QString PortName;
    QString BaudRate;
    int TimeOut = 0;
    QString Info;
    bool ZeroToPos = false;
    bool DebugMode = false;
    int PortNum = 0;

private:
    void noteForeignFile();

    QString m_saveError;
    QString m_foreignFileNotice;
    QString m_foreignFileWindowNotice;
};
