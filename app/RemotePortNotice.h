#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

// What the operator and the error output are told when the remote-control port cannot be
// opened: the port, the address, the system's reason and the way out. A script aimed at the
// port would otherwise reach whichever program holds it, or nothing, without a word.
QString remotePortNotice(const QHostAddress &address, quint16 port, QAbstractSocket::SocketError error,
                         const QString &reason);
