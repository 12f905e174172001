/*
 * Builds a throwaway medium from shell scripts and reads back what they did. Scripts, message
 * boxes and tests append to one events.log in the medium's folder, so events() gives a common
 * order across processes. Scripts reach that log, and the gate files that release() creates,
 * through the parent of their own folder; they must therefore lie exactly one folder below the
 * medium.
 */
#include "tests/installer/ScriptedMedium.h"

#include "installer/InstallerConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Scripts find the log beside the medium's subfolders, whatever the folder is called.
const QString kPreamble = QStringLiteral("#!/bin/sh\nlog=\"$(dirname \"$0\")/../events.log\"\n");

// Creates missing folders and replaces old content. A failed open marks the test as failed but
// returns only from this function.
void writeWholeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    file.close();
    file.setPermissions(permissions);
}

}

// The trailing separator is part of m_folder, since the other methods append relative paths to it
// directly.
ScriptedMedium::ScriptedMedium(const QString &folderName)
{
    m_folder = m_root.path() + QLatin1Char('/') + folderName + QLatin1Char('/');
    QDir().mkpath(m_folder);
}

// With executable false the script exists but cannot be started directly, which differs from a
// missing file.
void ScriptedMedium::writeDriver(const QString &body, bool executable) const
{
    writeScript(installer::kDriverFolder + QLatin1Char('/') + installer::kDriverSetupFile, body, executable);
}

void ScriptedMedium::writePackage(const QString &body, bool executable) const
{
    writeScript(installer::kSoftwareFolder + QLatin1Char('/') + installer::kApplicationPackageFile, body,
                executable);
}

void ScriptedMedium::writeScript(const QString &relativePath, const QString &body, bool executable) const
{
    writeFile(relativePath, kPreamble + body, executable);
}

// Adds rights for the owner only, so another user cannot run these scripts.
void ScriptedMedium::writeFile(const QString &relativePath, const QString &content, bool executable) const
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    writeWholeFile(m_folder + relativePath, content.toUtf8(), permissions);
}

// No log yet means that nothing happened and gives an empty list. Skipping empty parts drops the
// one after the last line break.
QStringList ScriptedMedium::events() const
{
    QFile file(m_folder + QStringLiteral("events.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Uses the same line format as the scripts' echo, and appends so that earlier events are kept.
void ScriptedMedium::record(const QString &event) const
{
    QFile file(m_folder + QStringLiteral("events.log"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write((event + QLatin1Char('\n')).toUtf8());
}

// Only the existence of the file counts, so it stays empty. Released before the script starts, a
// gate does not hold it at all.
void ScriptedMedium::release(const QString &gate) const
{
    writeWholeFile(m_folder + gate, {}, QFile::ReadOwner | QFile::WriteOwner);
}

// noting("driver", 3) logs driver-start and driver-end, then exits with 3. The name goes unquoted
// into the shell text, so it should be a plain word.
QString ScriptedMedium::noting(const QString &name, int exitCode)
{
    return QStringLiteral("echo %1-start >> \"$log\"\necho %1-end >> \"$log\"\nexit %2\n").arg(name).arg(exitCode);
}

// The end is noted even after giving up, with an extra gave-up event before it, so a test
// comparing the events sees the difference. There is no exit line: the script ends with the status
// of its last echo, normally 0.
QString ScriptedMedium::gated(const QString &name, const QString &gate)
{
    // Gives up after about twenty seconds so that a broken installer fails the test instead of
    // hanging it.
    return QStringLiteral("echo %1-start >> \"$log\"\n"
                          "i=0\n"
                          "while [ ! -e \"$(dirname \"$0\")/../%2\" ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done\n"
                          "[ -e \"$(dirname \"$0\")/../%2\" ] || echo %1-gave-up >> \"$log\"\n"
                          "echo %1-end >> \"$log\"\n")
        .arg(name, gate);
}
