/*
 * Writes a time-stamped text log that stays off until start() fixes the folder and the stamp in
 * the file name. The file itself is opened by the first write(), which builds its line with
 * formatLine() and flushes it.
 */
#include "device/CommunicationLog.h"

#include <QDir>

namespace device {
namespace {

constexpr char kFilePrefix[] = "Log ";
constexpr char kFileSuffix[] = ".ini";
constexpr char kFileStampFormat[] = "yyyyMMdd-HHmmss";
constexpr char kLineStampFormat[] = "[yyMMdd-HHmmss] ";
constexpr char kLineEnd[] = "\r\n";

}

bool CommunicationLog::start(const QString &folder)
{
    // An empty folder returns before anything changes, so a log that is already running goes on.
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    // With the earlier file closed, the next write() opens the one with the new stamp.
    m_file.close();
    m_folder = folder;
    m_stamp = QDateTime::currentDateTime().toString(QString::fromLatin1(kFileStampFormat));
    m_enabled = true;
    return true;
}

QString CommunicationLog::filePath() const
{
    if (!m_enabled)
        return {};
    return m_folder + QString::fromLatin1(kFilePrefix) + m_stamp + QString::fromLatin1(kFileSuffix);
}

bool CommunicationLog::write(const QString &text, std::optional<QByteArrayView> bytes)
{
    if (!m_enabled)
        return false;
    if (!m_file.isOpen()) {
        m_file.setFileName(filePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
    }
    const QByteArray line = formatLine(QDateTime::currentDateTime(), text, bytes) + kLineEnd;
    if (m_file.write(line) != line.size() || !m_file.flush()) {
        // Closed so that the next write() opens the file again and tries anew.
        m_file.close();
        return false;
    }
    return true;
}

QByteArray CommunicationLog::formatLine(const QDateTime &when, const QString &text,
                                        std::optional<QByteArrayView> bytes)
{
    QByteArray line = when.toString(QString::fromLatin1(kLineStampFormat)).toLatin1() + text.toLatin1();
    if (!bytes)
        return line;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    // The 3 counts " #" and the closing "#", the 4 one "{HH}"; two bytes add 11 characters.
    line.reserve(line.size() + 3 + 4 * bytes->size());
    line += " #";
    for (const char byte : *bytes) {
        // Without the cast a byte above 7F could be negative and index outside the digits.
        const auto value = static_cast<unsigned char>(byte);
        line += '{';
        line += kHexDigits[value >> 4];
        line += kHexDigits[value & 0x0F];
        line += '}';
    }
    return line + '#';
}

}
