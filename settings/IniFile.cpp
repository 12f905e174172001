/*
 * Holds an INI file in memory as a list of lines, each with its own ending, and edits single lines
 * of it. Reads and writes both find a section header first and then a key within that section, so
 * they agree on which line is meant. Writes change only the lines in memory until flush joins them
 * and replaces the file. Calling reload drops writes that were not flushed, so it belongs ahead of
 * a series of writes.
 */
#include "settings/IniFile.h"

#include "common/NumberText.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isSectionHeader(const QByteArray &trimmedLine)
{
    return trimmedLine.startsWith('[');
}

// A header that never closes names the rest of its line.
QString sectionName(const QByteArray &trimmedLine)
{
    QByteArray name = trimmedLine.mid(1);
    const qsizetype close = name.indexOf(']');
    if (close >= 0)
        name.truncate(close);
    return QString::fromLatin1(name.trimmed());
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            takeContent({});
        return;
    }
    const QByteArray content = file.readAll();
    // A read that breaks off midway must not replace the held lines with half a file, which a
    // later flush would then write back.
    if (file.error() == QFileDevice::NoError)
        takeContent(content);
}

// Splits at "\r\n", "\n" or "\r" and keeps each ending with its line. "a=1\r\nb=2" becomes "a=1"
// with "\r\n" and "b=2" with an empty ending. The first line's ending is then used for new lines,
// or "\r\n" if there is none.
void IniFile::takeContent(const QByteArray &content)
{
    m_lines.clear();
    m_newLineEnding = "\r\n";
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < content.size())
            next += (content[next] == '\r' && next + 1 < content.size() && content[next + 1] == '\n') ? 2 : 1;
        m_lines.append({content.sliced(start, end - start), content.sliced(end, next - end)});
        start = next;
    }
    if (!m_lines.isEmpty() && !m_lines.first().ending.isEmpty())
        m_newLineEnding = m_lines.first().ending;
}

// The first matching header wins, so keys under a repeated section of the same name are not found.
qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray trimmed = m_lines[i].text.trimmed();
        if (isSectionHeader(trimmed) && sameName(sectionName(trimmed), section.trimmed()))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype headerIndex) const
{
    qsizetype i = headerIndex + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines[i].text.trimmed()))
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype headerIndex, const QString &key) const
{
    const qsizetype end = sectionEnd(headerIndex);
    for (qsizetype i = headerIndex + 1; i < end; ++i) {
        const QByteArray &text = m_lines[i].text;
        const qsizetype equals = text.indexOf('=');
        // An equals sign at position 0 has no key before it and is passed over. A commented-out
        // ";Key=1" yields the name ";Key" and so does not match "Key".
        if (equals > 0 && sameName(QString::fromLatin1(text.left(equals).trimmed()), key.trimmed()))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype header = findSection(section);
    const qsizetype line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return fallback;
    const QByteArray &text = m_lines[line].text;
    // Only the first equals sign separates, so "a=b=c" gives "b=c". A key that is present with
    // nothing after it gives an empty string, not the fallback.
    return QString::fromLatin1(text.mid(text.indexOf('=') + 1).trimmed());
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    return numbertext::parseInteger(readString(section, key, QString()), fallback);
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

// The index may equal the line count, which appends.
void IniFile::insertLine(qsizetype index, const QByteArray &text)
{
    // A last line without an ending would otherwise run into the new one.
    if (index > 0 && m_lines[index - 1].ending.isEmpty())
        m_lines[index - 1].ending = m_newLineEnding;
    m_lines.insert(index, {text, m_newLineEnding});
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray encodedValue = value.toLatin1();
    qsizetype header = findSection(section);
    if (header < 0) {
        insertLine(m_lines.size(), '[' + section.toLatin1() + ']');
        header = m_lines.size() - 1;
    }
    const qsizetype line = findKey(header, key);
    if (line >= 0) {
        QByteArray &text = m_lines[line].text;
        // Everything up to and including the equals sign stays as typed: writing 7 over "Key = 5"
        // gives "Key =7".
        text = text.left(text.indexOf('=') + 1) + encodedValue;
        return;
    }
    // New keys follow the section's last non-blank line, ahead of any blank lines that
    // separate it from the next section.
    qsizetype at = sectionEnd(header);
    // With "[A]", "x=1", a blank line and "[B]", the search starts at index 3 and steps back to 2,
    // so the key lands below "x=1". The bound keeps it below the header when the section holds
    // only blank lines.
    while (at > header + 1 && m_lines[at - 1].text.trimmed().isEmpty())
        --at;
    insertLine(at, key.toLatin1() + '=' + encodedValue);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

filewrite::Outcome IniFile::flush() const
{
    // A file the user made read-only stays as it is, as it would for an in-place write.
    const QFileInfo info(m_path);
    if (info.exists() && !info.isWritable())
        return {false, QStringLiteral("the file is read-only")};

    QByteArray content;
    for (const Line &line : m_lines)
        content += line.text + line.ending;
    return filewrite::replaceContent(m_path, content);
}
