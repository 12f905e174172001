#pragma once

#include "common/FileWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An INI file that keeps itself as written. Sections and keys are matched without regard to
// case and values are trimmed, as Windows INI files behave; a write replaces only that key's
// value and keeps every other line, comment and unknown section byte for byte; a missing key
// or section is appended. Values travel as Latin-1 so that any byte a user put in the file
// comes back unchanged.
class IniFile {
public:
    // Takes the file's current content; a file that cannot be read starts empty.
    explicit IniFile(const QString &path);

    // Takes the file's content as it is now, so that writes made after this keep what the
    // user changed in the file meanwhile. A file that is gone starts empty; one that cannot
    // be read leaves the content held so far.
    void reload();

    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Puts the content on disk so that a failed write leaves the old file whole: through a
    // temporary file and a rename, or in place where the folder takes no temporary file.
    filewrite::Outcome flush() const;

private:
    struct Line {
        QByteArray text;   // without its ending
        QByteArray ending; // "\r\n", "\n", "\r" or empty on an unterminated last line
    };

    void takeContent(const QByteArray &content);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype headerIndex) const;
    qsizetype findKey(qsizetype headerIndex, const QString &key) const;
    void insertLine(qsizetype index, const QByteArray &text);

    QString m_path;
    QList<Line> m_lines;
    QByteArray m_newLineEnding = "\r\n";
};
