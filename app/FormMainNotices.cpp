// What the main window tells about a part of the program that cannot work as set up.
#include "app/Unit_FormMain.h"

#include "app/RemotePortNotice.h"
#include "settings/Unit_setupwaveselector.h"

#include <QLabel>
#include <QStringList>

#include <cstdio>

// The command line's port is for this run only; the settings file keeps its own.
quint16 TForm_Main::remotePort() const
{
    return m_options.remotePort.value_or(quint16(m_setup->PortNum));
}

// On standard error too: a second copy started from a script has no one looking at its window.
void TForm_Main::reportRemotePortFailure(QAbstractSocket::SocketError error, const QString &reason)
{
    m_remotePortNotice = remotePortNotice(m_options.listenAddress, remotePort(), error, reason);
    std::fprintf(stderr, "%s\n", qPrintable(m_remotePortNotice));
    showTabRowNotices();
}

// Beside the tabs: a settings file that is not the program's, whose keys the exit writes over,
// and a remote-control port that could not be opened.
void TForm_Main::showTabRowNotices()
{
    QStringList notices;
    for (const QString &notice : {m_setup->foreignFileWindowNotice(), m_remotePortNotice})
        if (!notice.isEmpty())
            notices << notice;
    const QString text = notices.join(u'\n');
    // A word joiner after each hyphen keeps an option such as --port whole where the line wraps.
    Label_RemoteNotice->setText(QString(text).replace(u'-', QStringLiteral("-\u2060")));
    // Both at once are more than the label's lines; the whole text is a hover away.
    Label_RemoteNotice->setToolTip(text);
}
