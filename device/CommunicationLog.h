#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <optional>

namespace device {

// The communication log: one file per run, "Log " + start stamp + ".ini" in the folder given at
// start, one line per entry ended by CR LF. Every line is handed to the system before write()
// returns, so a crash loses nothing that was logged.
class CommunicationLog {
public:
    // Off until started; an empty folder name leaves it off. A folder that cannot be made does
    // not: the log is on and every line fails.
    bool start(const QString &folder);
    bool isEnabled() const { return m_enabled; }
    QString filePath() const;

    bool write(const QString &text, std::optional<QByteArrayView> bytes = std::nullopt);

    // "[yymmdd-hhnnss] " + text, then " #{HH}{HH}...#" when bytes are given.
    static QByteArray formatLine(const QDateTime &when, const QString &text, std::optional<QByteArrayView> bytes);

private:
    QString m_folder;
    QString m_stamp;
    bool m_enabled = false;
    QFile m_file;
};

}
