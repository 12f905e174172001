#pragma once

#include "common/RemoteTargets.h"
#include "remote/RemoteCommands.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;
class ServedClient;

// The remote-control TCP server of the main window. It serves one client at a time: a request is
// a line ending with a carriage return, and every request gets one line back, the reply text
// stored by the command followed by a carriage return, once the command is over. While a client
// is served both flows are in remote mode and the operator's controls are locked. A client
// turned away is closed at once and touches nothing else; only the served client's leaving ends
// remote mode, which lasts while a client is held: from its connection until what it left running
// has stopped. The operator can take the instrument back: the served client is let go and later
// clients are turned away until remote control is allowed again.
class RemoteServer : public QObject {
    Q_OBJECT

public:
    // Without a list, the list words are unknown commands.
    RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setFlow, RemoteScanTarget &scanFlow,
                 RemoteSequenceTarget &sequence, RemoteListTarget *list = nullptr, QObject *parent = nullptr);
    ~RemoteServer() override;

    // The port Action_RemoteServerStart listens on; 0 lets the system choose a free one.
    void setPort(quint16 port);
    // The address Action_RemoteServerStart listens on; every interface unless set.
    void setListenAddress(const QHostAddress &address);
    quint16 listeningPort() const;

    // True while the server listens and a client is being served.
    bool IsRemoteControlActive() const;
    // False once the operator took the instrument back, until remote control is allowed again.
    bool clientsAllowed() const { return m_clientsAllowed; }

    // Lets the served client go as if it had left and turns later clients away.
    void takeBack();
    void allowClients();

    void Action_RemoteServerStart();
    void Action_RemoteServerStop();
    // Executes the request being served and leaves its reply in the reply store; `done` runs
    // once the command is over.
    void Action_RemoteServerProcess(RemoteDone done);
    const RemoteReply &StoredRemoteReply() const { return m_replies.StoredRemoteReply(); }

signals:
    // The port could not be opened (taken by another program, or an address the PC does not
    // have): the program runs without remote control. reason is the system's word for it.
    void listenFailed(QAbstractSocket::SocketError error, const QString &reason);

private:
    void acceptPendingConnections();
    void ServerSocketClientConnect(QTcpSocket *socket);
    void ServerSocketClientDisconnect(ServedClient *client);
    void ServerSocketClientError(ServedClient *client);
    void ServerSocketClientRead(ServedClient *client);

    // Executes one request if a whole one is held, and answers it once it is over.
    void takeOneRequest();
    void finishRequest(ServedClient *client);
    void closeConnection(ServedClient &client);
    void servedClientGone();
    void endRemoteMode();
    void leaveRemoteMode(const ServedClient *leaving);
    // Frees the held client without telling the flows; showRemoteMode tells them.
    void releaseClient();
    // Remote mode, operator control with clients turned away, or operator control.
    void showRemoteMode();
    // Ends of scans and runs are stored whenever they happen, while the server lives.
    void takeEndsOutsideRequests();

    RemoteSetTarget &m_setFlow;
    RemoteScanTarget &m_scanFlow;
    RemoteSequenceTarget &m_sequence;
    RemoteReplyStore m_replies;
    remote::RemoteCommands m_commands;

    QTcpServer ServerSocket;
    quint16 m_port = 0;
    QHostAddress m_listenAddress{QHostAddress::Any};
    // The client being served, a child of the server; none outside remote mode.
    ServedClient *m_client = nullptr;
    bool m_clientsAllowed = true;
};
