#pragma once

#include "CrossProtocolGuard.h"
#include "ReceiveBuffer.h"
#include "RemoteCommands.h"
#include "RemoteTargets.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

// The remote-control TCP server of the main window. It serves one client at a time: a request is
// a line ending with a carriage return, and every request gets one line back, the reply text
// stored by the command followed by a carriage return. While a client is served both panels are
// in remote mode and the operator's controls are locked.
class RemoteServer : public QObject {
    Q_OBJECT

public:
    RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel, RemoteScanTarget &scanPanel,
                 QObject *parent = nullptr);
    ~RemoteServer() override;

    // The port Action_RemoteServerStart listens on; 0 lets the system choose a free one.
    void setPort(quint16 port);
    quint16 listeningPort() const;

    // True while the server listens and a client is being served.
    bool IsRemoteControlActive() const;

    void Action_RemoteServerStart();
    void Action_RemoteServerStop();
    // Executes the request being served and leaves its reply in the reply store.
    void Action_RemoteServerProcess();

private:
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
    void setPanelsRemote(bool remote);

    RemoteMainWindow &mainWindow_;
    RemoteSetTarget &setPanel_;
    RemoteScanTarget &scanPanel_;
    remote::RemoteCommands commands_;

    QTcpServer ServerSocket;
    quint16 port_ = 0;
    // Every open connection, refused ones included until their close is handled; its size is
    // the client count.
    QSet<QTcpSocket *> connections_;
    QPointer<QTcpSocket> servedClient_;
    bool remoteClient_ = false;
    bool requestInProgress_ = false;
    remote::ReceiveBuffer receiveBuffer_;
    remote::CrossProtocolScanner crossProtocolScanner_;
    QByteArray request_;
};
