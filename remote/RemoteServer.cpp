#include "RemoteServer.h"

#include "CommaText.h"
#include "KeepAlive.h"
#include "RemoteProtocol.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <array>
#include <utility>

RemoteServer::RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel, RemoteScanTarget &scanPanel,
                           QObject *parent)
    : QObject(parent)
    , mainWindow_(mainWindow)
    , setPanel_(setPanel)
    , scanPanel_(scanPanel)
    , commands_(mainWindow, setPanel, scanPanel)
{
    connect(&ServerSocket, &QTcpServer::newConnection, this, &RemoteServer::acceptPendingConnections);
}

// The panels may already be gone here, so the connections are closed without telling them.
RemoteServer::~RemoteServer()
{
    ServerSocket.close();
    closeAllQuietly();
}

void RemoteServer::setPort(quint16 port)
{
    port_ = port;
}

void RemoteServer::setListenAddress(const QHostAddress &address)
{
    listenAddress_ = address;
}

quint16 RemoteServer::listeningPort() const
{
    return ServerSocket.serverPort();
}

bool RemoteServer::IsRemoteControlActive() const
{
    return ServerSocket.isListening() && remoteClient_;
}

// A port that is taken or not allowed leaves the program without remote control, silently.
void RemoteServer::Action_RemoteServerStart()
{
    if (ServerSocket.isListening())
        return;
    remoteClient_ = false;
    requestInProgress_ = false;
    servedClientLeft_ = false;
    clientsAllowed_ = true;
    closeAllQuietly();
    showPanelsState();
    ServerSocket.listen(listenAddress_, port_);
}

void RemoteServer::Action_RemoteServerStop()
{
    remoteClient_ = false;
    requestInProgress_ = false;
    servedClientLeft_ = false;
    showPanelsState();
    ServerSocket.close();
    closeAllQuietly();
}

// Remote mode ends as on any disconnect, and shows the refusal then.
void RemoteServer::takeBack()
{
    clientsAllowed_ = false;
    if (!remoteClient_)
        showPanelsState();
    else if (servedClient_)
        closeConnection(*servedClient_);
}

void RemoteServer::allowClients()
{
    clientsAllowed_ = true;
    if (!remoteClient_)
        showPanelsState();
}

void RemoteServer::Action_RemoteServerProcess()
{
    if (!ServerSocket.isListening() || !remoteClient_ || request_.isEmpty())
        return;
    commands_.execute(commatext::split(request_));
}

void RemoteServer::acceptPendingConnections()
{
    while (QTcpSocket *socket = ServerSocket.nextPendingConnection())
        ServerSocketClientConnect(socket);
}

template <typename Signal>
void RemoteServer::route(QTcpSocket *socket, Signal signal, void (RemoteServer::*handler)(QTcpSocket *))
{
    connect(socket, signal, this, [this, socket, handler] {
        ++handlersRunning_[socket];
        (this->*handler)(socket);
        if (--handlersRunning_[socket] > 0)
            return;
        handlersRunning_.remove(socket);
        if (retired_.remove(socket))
            socket->deleteLater();
    });
}

// A client turned away, second or after the operator took the instrument back, is closed at
// once without a word, so a client tells the two cases apart only by what it knows.
void RemoteServer::ServerSocketClientConnect(QTcpSocket *socket)
{
    connections_.insert(socket);
    route(socket, &QTcpSocket::disconnected, &RemoteServer::ServerSocketClientDisconnect);
    route(socket, &QTcpSocket::errorOccurred, &RemoteServer::ServerSocketClientError);
    if (remoteClient_ || !clientsAllowed_) {
        closeConnection(*socket);
        return;
    }
    // Each answer leaves in one write; without this Nagle's algorithm would hold it back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    remote::enableKeepAlive(socket->socketDescriptor(), {remote::kKeepAliveIdleSeconds,
                                                         remote::kKeepAliveIntervalSeconds, remote::kKeepAliveProbes});
    route(socket, &QTcpSocket::readyRead, &RemoteServer::ServerSocketClientRead);
    enterRemoteMode(socket);
}

void RemoteServer::enterRemoteMode(QTcpSocket *socket)
{
    receiveBuffer_.clear();
    crossProtocolScanner_.reset();
    servedClient_ = socket;
    remoteClient_ = true;
    requestInProgress_ = false;
    servedClientLeft_ = false;
    showPanelsState();
}

// The request of a client that leaves runs to its end first, so the instrument's command
// completes and a scan it started is stopped below like any other; only its answer is lost.
void RemoteServer::ServerSocketClientDisconnect(QTcpSocket *socket)
{
    if (!connections_.contains(socket))
        return;
    if (socket == servedClient_ && requestInProgress_) {
        servedClientLeft_ = true;
        return;
    }
    connections_.remove(socket);
    retire(socket);
    if (connections_.isEmpty())
        endRemoteMode();
}

void RemoteServer::endRemoteMode()
{
    if (scanPanel_.ScanRunning())
        scanPanel_.Action_RemoteControl_Stop();
    servedClient_ = nullptr;
    remoteClient_ = false;
    requestInProgress_ = false;
    servedClientLeft_ = false;
    showPanelsState();
}

void RemoteServer::ServerSocketClientError(QTcpSocket *socket)
{
    closeConnection(*socket);
}

// Aborting a connected socket reports its disconnection at once; the explicit call covers a
// socket that had already lost its connection, and does nothing when the report came.
void RemoteServer::closeConnection(QTcpSocket &socket)
{
    socket.abort();
    ServerSocketClientDisconnect(&socket);
}

// One arrival takes one request. Qt does not emit readyRead for a socket again while its
// readyRead handler runs, so whatever the client sent while a request was executing waits in
// the socket; it counts as one more arrival once the request ends. A client that sends its next
// request the moment it reads an answer is thus never left waiting.
void RemoteServer::ServerSocketClientRead(QTcpSocket *socket)
{
    if (socket != servedClient_ || requestInProgress_)
        return;
    requestInProgress_ = true;
    bool open = storeArrival(*socket);
    while (open) {
        takeOneRequest();
        open = socket == servedClient_ && !servedClientLeft_ && socket->bytesAvailable() > 0 &&
               storeArrival(*socket);
    }
    requestInProgress_ = false;
    if (std::exchange(servedClientLeft_, false))
        ServerSocketClientDisconnect(socket);
}

// Read in buffer-sized parts, so a burst larger than the buffer drops its oldest bytes first.
// False when the bytes showed an HTTP request and the connection was closed instead.
bool RemoteServer::storeArrival(QTcpSocket &socket)
{
    std::array<char, remote::ReceiveBuffer::kCapacity> part;
    qint64 length = socket.read(part.data(), qint64(part.size()));
    while (length > 0) {
        const QByteArrayView bytes(part.data(), length);
        if (crossProtocolScanner_.feed(bytes)) {
            closeCrossProtocolClient(socket);
            return false;
        }
        receiveBuffer_.append(bytes);
        length = socket.read(part.data(), qint64(part.size()));
    }
    return true;
}

void RemoteServer::takeOneRequest()
{
    std::optional<QByteArray> request = receiveBuffer_.takeRequest();
    if (!request)
        return;
    const QPointer<QTcpSocket> requester = servedClient_;
    request_ = std::move(*request);
    Action_RemoteServerProcess();
    sendReply(requester);
    // The answered reply is emptied before events run: a scan that ends inside them stores its
    // outcome then, and that outcome must wait for the next request, not be emptied with this one.
    request_.clear();
    emptyReplyText();
    QCoreApplication::processEvents();
}

void RemoteServer::sendReply(QTcpSocket *requester)
{
    if (!requester || requester->state() != QAbstractSocket::ConnectedState)
        return;
    requester->write(mainWindow_.StoredRemoteReply().reply + remote::kTerminator);
    requester->flush();
    if (requester->bytesToWrite() > remote::kUnsentReplyLimit)
        closeConnection(*requester);
}

void RemoteServer::emptyReplyText()
{
    const RemoteReply stored = mainWindow_.StoredRemoteReply();
    mainWindow_.SetRemoteReply({}, stored.errorCode, stored.errorText);
}

// Nothing the connection sent is executed, neither the offending line nor what came with it.
void RemoteServer::closeCrossProtocolClient(QTcpSocket &socket)
{
    receiveBuffer_.clear();
    closeConnection(socket);
}

void RemoteServer::closeAllQuietly()
{
    const QSet<QTcpSocket *> open = std::exchange(connections_, {});
    for (QTcpSocket *socket : open) {
        socket->disconnect(this);
        socket->abort();
        retire(socket);
    }
    servedClient_ = nullptr;
}

void RemoteServer::retire(QTcpSocket *socket)
{
    socket->disconnect(this);
    if (handlersRunning_.value(socket) > 0)
        retired_.insert(socket);
    else
        socket->deleteLater();
}

void RemoteServer::showPanelsState()
{
    if (remoteClient_) {
        setPanel_.Action_RemoteControl_Enable();
        scanPanel_.Action_RemoteControl_Enable();
    } else if (!clientsAllowed_) {
        setPanel_.Action_RemoteControl_Refuse();
        scanPanel_.Action_RemoteControl_Refuse();
    } else {
        setPanel_.Action_RemoteControl_Disable();
        scanPanel_.Action_RemoteControl_Disable();
    }
}
