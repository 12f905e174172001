#pragma once

#include "installer/InstallerMessages.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// A temporary installation medium whose driver setup and package are small shell scripts that
// note what they do in a shared event log beside them.
class ScriptedMedium {
public:
    explicit ScriptedMedium(const QString &folderName = QStringLiteral("medium"));

    // The installer's folder, ending with a separator.
    QString folder() const { return m_folder; }

    void writeDriver(const QString &body, bool executable = true) const;
    void writePackage(const QString &body, bool executable = true) const;
    // A script that knows the event log as $log.
    void writeScript(const QString &relativePath, const QString &body, bool executable = true) const;
    void writeFile(const QString &relativePath, const QString &content, bool executable) const;

    // The events in the order they happened.
    QStringList events() const;
    void record(const QString &event) const;

    // Creates the file a gated script waits for.
    void release(const QString &gate) const;

    // A script body that notes its start and its end and ends with the exit code.
    static QString noting(const QString &name, int exitCode = 0);
    // Like noting(), but holds between start and end until the gate is released.
    static QString gated(const QString &name, const QString &gate);

private:
    QTemporaryDir m_root;
    QString m_folder;
};

// Notes the boxes the installer shows into the medium's event log; each is dismissed at once.
class RecordingMessages final : public installer::InstallerMessages {
public:
    explicit RecordingMessages(const ScriptedMedium &medium) : m_medium(medium) {}
    void showInstallError(QWidget *, std::function<void()> dismissed) override
    {
        m_medium.record(QStringLiteral("error"));
        dismissed();
    }
    void showInstallSuccess(QWidget *, std::function<void()> dismissed) override
    {
        m_medium.record(QStringLiteral("success"));
        dismissed();
    }

private:
    const ScriptedMedium &m_medium;
};

// Readable failure messages for texts and event lists.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
