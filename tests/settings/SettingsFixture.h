/*
 * Gives settings tests a temporary folder with one ini file in it, written and read back as raw
 * bytes so that line endings can be compared exactly.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>

// Text with NUL bytes inside, kept whole.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops that one and keeps those inside the text.
    return QByteArray(text, N - 1);
}

// A private folder for one settings file.
class SettingsFixture : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path() + '/'; }
    QString path() const { return folder() + "VudaDoruzada.ini"; }

    void writeFile(const QByteArray &content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readFile() const
    {
        QFile file(path());
        // A file that cannot be opened reads as empty too, so a test of existence has to ask
        // separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};
