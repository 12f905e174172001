#include "remote/RemoteServer.h"

#include "common/CommaText.h"
#include "remote/KeepAlive.h"
#include "remote/RemoteProtocol.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <array>
#include <utility>

RemoteServer::RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel, RemoteScanTarget &scanPanel,
                           QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_setPanel(setPanel)
    , m_scanPanel(scanPanel)
    , m_commands(mainWindow, setPanel, scanPanel)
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
    m_port = port;
}

void RemoteServer::setListenAddress(const QHostAddress &address)
{
    m_listenAddress = address;
}

quint16 RemoteServer::listeningPort() const
{
    return ServerSocket.serverPort();
}

bool RemoteServer::IsRemoteControlActive() const
{
    return ServerSocket.isListening() && m_remoteClient;
}

// A port that is taken or not allowed leaves the program without remote control; whoever
// started the server tells the operator.
void RemoteServer::Action_RemoteServerStart()
{
    if (ServerSocket.isListening())
        return;
    m_remoteClient = false;
    m_requestInProgress = false;
    m_servedClientLeft = false;
    m_clientsAllowed = true;
    closeAllQuietly();
    showPanelsState();
    if (!ServerSocket.listen(m_listenAddress, m_port))
        emit listenFailed(ServerSocket.serverError(), ServerSocket.errorString());
}

void RemoteServer::Action_RemoteServerStop()
{
    m_remoteClient = false;
    m_requestInProgress = false;
    m_servedClientLeft = false;
    showPanelsState();
    ServerSocket.close();
    closeAllQuietly();
}

// Remote mode ends as on any disconnect, and shows the refusal then.
void RemoteServer::takeBack()
{
    m_clientsAllowed = false;
    if (!m_remoteClient)
        showPanelsState();
    else if (m_servedClient)
        closeConnection(*m_servedClient);
}

void RemoteServer::allowClients()
{
    m_clientsAllowed = true;
    if (!m_remoteClient)
        showPanelsState();
}

void RemoteServer::Action_RemoteServerProcess()
{
    if (!ServerSocket.isListening() || !m_remoteClient || m_request.isEmpty())
        return;
    m_commands.execute(commatext::split(m_request));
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
        ++m_handlersRunning[socket];
        (this->*handler)(socket);
        if (--m_handlersRunning[socket] > 0)
            return;
        m_handlersRunning.remove(socket);
        if (m_retired.remove(socket))
            socket->deleteLater();
    });
}

// A client turned away, second or after the operator took the instrument back, is closed at
// once without a word, so a client tells the two cases apart only by what it knows.
void RemoteServer::ServerSocketClientConnect(QTcpSocket *socket)
{
    m_connections.insert(socket);
    route(socket, &QTcpSocket::disconnected, &RemoteServer::ServerSocketClientDisconnect);
    route(socket, &QTcpSocket::errorOccurred, &RemoteServer::ServerSocketClientError);
    if (m_remoteClient || !m_clientsAllowed) {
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
    m_receiveBuffer.clear();
    m_crossProtocolScanner.reset();
    m_servedClient = socket;
    m_remoteClient = true;
    m_requestInProgress = false;
    m_servedClientLeft = false;
    showPanelsState();
}

// The request of a client that leaves runs to its end first, so the instrument's command
// completes and a scan it started is stopped below like any other; only its answer is lost.
void RemoteServer::ServerSocketClientDisconnect(QTcpSocket *socket)
{
    if (!m_connections.contains(socket))
        return;
    if (socket == m_servedClient && m_requestInProgress) {
        m_servedClientLeft = true;
        return;
    }
    m_connections.remove(socket);
    retire(socket);
    if (m_connections.isEmpty())
        endRemoteMode();
}

void RemoteServer::endRemoteMode()
{
    if (m_scanPanel.ScanRunning())
        m_scanPanel.Action_RemoteControl_Stop();
    m_servedClient = nullptr;
    m_remoteClient = false;
    m_requestInProgress = false;
    m_servedClientLeft = false;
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
    if (socket != m_servedClient || m_requestInProgress)
        return;
    m_requestInProgress = true;
    bool open = storeArrival(*socket);
    while (open) {
        takeOneRequest();
        open = socket == m_servedClient && !m_servedClientLeft && socket->bytesAvailable() > 0 &&
               storeArrival(*socket);
    }
    m_requestInProgress = false;
    if (std::exchange(m_servedClientLeft, false))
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
        if (m_crossProtocolScanner.feed(bytes)) {
            closeCrossProtocolClient(socket);
            return false;
        }
        m_receiveBuffer.append(bytes);
        length = socket.read(part.data(), qint64(part.size()));
    }
    return true;
}

void RemoteServer::takeOneRequest()
{
    std::optional<QByteArray> request = m_receiveBuffer.takeRequest();
    if (!request)
        return;
    const QPointer<QTcpSocket> requester = m_servedClient;
    m_request = std::move(*request);
    Action_RemoteServerProcess();
    sendReply(requester);
    // The answered reply is emptied before events run: a scan that ends inside them stores its
    // outcome then, and that outcome must wait for the next request, not be emptied with this one.
    m_request.clear();
    emptyReplyText();
    QCoreApplication::processEvents();
}

void RemoteServer::sendReply(QTcpSocket *requester)
{
    if (!requester || requester->state() != QAbstractSocket::ConnectedState)
        return;
    requester->write(m_mainWindow.StoredRemoteReply().reply + remote::kTerminator);
    requester->flush();
    if (requester->bytesToWrite() > remote::kUnsentReplyLimit)
        closeConnection(*requester);
}

void RemoteServer::emptyReplyText()
{
    const RemoteReply stored = m_mainWindow.StoredRemoteReply();
    m_mainWindow.SetRemoteReply({}, stored.errorCode, stored.errorText);
}

// Nothing the connection sent is executed, neither the offending line nor what came with it.
void RemoteServer::closeCrossProtocolClient(QTcpSocket &socket)
{
    m_receiveBuffer.clear();
    closeConnection(socket);
}

void RemoteServer::closeAllQuietly()
{
    const QSet<QTcpSocket *> open = std::exchange(m_connections, {});
    for (QTcpSocket *socket : open) {
        socket->disconnect(this);
        socket->abort();
        retire(socket);
    }
    m_servedClient = nullptr;
}

void RemoteServer::retire(QTcpSocket *socket)
{
    socket->disconnect(this);
    if (m_handlersRunning.value(socket) > 0)
        m_retired.insert(socket);
    else
        socket->deleteLater();
}

void RemoteServer::showPanelsState()
{
    if (m_remoteClient) {
        m_setPanel.Action_RemoteControl_Enable();
        m_scanPanel.Action_RemoteControl_Enable();
    } else if (!m_clientsAllowed) {
        m_setPanel.Action_RemoteControl_Refuse();
        m_scanPanel.Action_RemoteControl_Refuse();
    } else {
        m_setPanel.Action_RemoteControl_Disable();
        m_scanPanel.Action_RemoteControl_Disable();
    }
}
