#pragma once

#include "common/RemoteTargets.h"
#include "remote/CrossProtocolGuard.h"
#include "remote/ReceiveBuffer.h"
#include "remote/RemoteCommands.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

// The remote-control TCP server of the main window. It serves one client at a time: a request is
// a line ending with a carriage return, and every request gets one line back, the reply text
// stored by the command followed by a carriage return. While a client is served both panels are
// in remote mode and the operator's controls are locked. The operator can take the instrument
// back: the served client is let go and later clients are turned away until remote control is
// allowed again.
class RemoteServer : public QObject {
    Q_OBJECT

public:
    RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel, RemoteScanTarget &scanPanel,
                 QObject *parent = nullptr);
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
    // Executes the request being served and leaves its reply in the reply store.
    void Action_RemoteServerProcess();

signals:
    // The port could not be opened (taken by another program, or an address the PC does not
    // have): the program runs without remote control. reason is the system's word for it.
    void listenFailed(QAbstractSocket::SocketError error, const QString &reason);

private:
    // Connects a socket's signal to a handler that counts as running on that socket meanwhile.
    template <typename Signal>
    void route(QTcpSocket *socket, Signal signal, void (RemoteServer::*handler)(QTcpSocket *));
    void acceptPendingConnections();
    void ServerSocketClientConnect(QTcpSocket *socket);
    void ServerSocketClientDisconnect(QTcpSocket *socket);
    void ServerSocketClientError(QTcpSocket *socket);
    void ServerSocketClientRead(QTcpSocket *socket);

    bool storeArrival(QTcpSocket &socket);
    // Executes and answers one request if a whole one is held.
    void takeOneRequest();
    void sendReply(QTcpSocket *requester);
    void emptyReplyText();
    void closeCrossProtocolClient(QTcpSocket &socket);
    void closeConnection(QTcpSocket &socket);
    // Closes every connection without running the disconnect handler.
    void closeAllQuietly();
    // Frees a closed socket, at once or when the last of its handlers has returned.
    void retire(QTcpSocket *socket);
    void endRemoteMode();
    void enterRemoteMode(QTcpSocket *socket);
    // Remote mode, operator control with clients turned away, or operator control.
    void showPanelsState();

    RemoteMainWindow &m_mainWindow;
    RemoteSetTarget &m_setPanel;
    RemoteScanTarget &m_scanPanel;
    remote::RemoteCommands m_commands;

    QTcpServer ServerSocket;
    quint16 m_port = 0;
    QHostAddress m_listenAddress{QHostAddress::Any};
    // Every open connection, refused ones included until their close is handled; its size is
    // the client count.
    QSet<QTcpSocket *> m_connections;
    QPointer<QTcpSocket> m_servedClient;
    bool m_remoteClient = false;
    bool m_requestInProgress = false;
    // The served client left while its request ran; remote mode ends once the request is done.
    bool m_servedClientLeft = false;
    bool m_clientsAllowed = true;
    // How many handlers of each socket are on the stack. A handler's wait runs events, so a
    // socket may close while its own signal is still being delivered: it is freed only when
    // nothing of it is on the stack.
    QHash<QTcpSocket *, int> m_handlersRunning;
    QSet<QTcpSocket *> m_retired;
    remote::ReceiveBuffer m_receiveBuffer;
    remote::CrossProtocolScanner m_crossProtocolScanner;
    QByteArray m_request;
};
