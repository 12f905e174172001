#include "remote/RemoteServer.h"

#include "common/CommaText.h"
#include "remote/KeepAlive.h"
#include "remote/RemoteProtocol.h"

#include <QHostAddress>

#include <array>
#include <utility>

RemoteServer::RemoteServer(RemoteMainWindow &mainWindow, RemoteSetTarget &setFlow, RemoteScanTarget &scanFlow,
                           RemoteSequenceTarget &sequence, RemoteListTarget *list, QObject *parent)
    : QObject(parent)
    , m_setFlow(setFlow)
    , m_scanFlow(scanFlow)
    , m_sequence(sequence)
    , m_commands(mainWindow, m_replies, setFlow, scanFlow, sequence, list)
{
    connect(&ServerSocket, &QTcpServer::newConnection, this, &RemoteServer::acceptPendingConnections);
    takeEndsOutsideRequests();
}

void RemoteServer::takeEndsOutsideRequests()
{
    const QPointer<RemoteServer> self(this);
    const auto store = [self](const RemoteReply &reply) {
        if (self)
            self->m_replies.SetRemoteReply(reply);
    };
    m_sequence.TellEndsTo(store);
}

// The flows may already be gone here, so the connection is closed without telling them.
RemoteServer::~RemoteServer()
{
    ServerSocket.close();
    closeServedClientQuietly();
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
    m_arrivalWaiting = false;
    m_servedClientLeft = false;
    m_clientsAllowed = true;
    closeServedClientQuietly();
    showRemoteMode();
    if (!ServerSocket.listen(m_listenAddress, m_port))
        emit listenFailed(ServerSocket.serverError(), ServerSocket.errorString());
}

void RemoteServer::Action_RemoteServerStop()
{
    m_remoteClient = false;
    m_requestInProgress = false;
    m_arrivalWaiting = false;
    m_servedClientLeft = false;
    showRemoteMode();
    ServerSocket.close();
    closeServedClientQuietly();
}

// Remote mode ends as on any disconnect, and shows the refusal then.
void RemoteServer::takeBack()
{
    m_clientsAllowed = false;
    if (!m_remoteClient)
        showRemoteMode();
    else if (m_servedClient)
        closeConnection(*m_servedClient);
}

void RemoteServer::allowClients()
{
    m_clientsAllowed = true;
    if (!m_remoteClient)
        showRemoteMode();
}

void RemoteServer::Action_RemoteServerProcess(RemoteDone done)
{
    if (!ServerSocket.isListening() || !m_remoteClient || m_request.isEmpty()) {
        done();
        return;
    }
    m_commands.execute(commatext::split(m_request), std::move(done));
}

void RemoteServer::acceptPendingConnections()
{
    while (QTcpSocket *socket = ServerSocket.nextPendingConnection())
        ServerSocketClientConnect(socket);
}

// A client turned away, second or after the operator took the instrument back, is closed at
// once without a word and never heard of again, so a client tells the two cases apart only by
// what it knows.
void RemoteServer::ServerSocketClientConnect(QTcpSocket *socket)
{
    if (m_remoteClient || !m_clientsAllowed) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Each answer leaves in one write; without this Nagle's algorithm would hold it back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    remote::enableKeepAlive(socket->socketDescriptor(), {remote::kKeepAliveIdleSeconds,
                                                         remote::kKeepAliveIntervalSeconds, remote::kKeepAliveProbes});
    m_servedClientDuplicate = remote::SocketDuplicate::of(socket->socketDescriptor());
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerSocketClientDisconnect(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { ServerSocketClientError(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ServerSocketClientRead(socket); });
    enterRemoteMode(socket);
}

void RemoteServer::enterRemoteMode(QTcpSocket *socket)
{
    m_receiveBuffer.clear();
    m_crossProtocolScanner.reset();
    m_servedClient = socket;
    m_remoteClient = true;
    m_requestInProgress = false;
    m_arrivalWaiting = false;
    m_servedClientLeft = false;
    showRemoteMode();
}

// The request of a client that leaves runs to its end first, so the instrument's command
// completes and a scan it started is stopped below like any other.
void RemoteServer::ServerSocketClientDisconnect(QTcpSocket *socket)
{
    if (socket != m_servedClient)
        return;
    if (m_requestInProgress) {
        m_servedClientLeft = true;
        return;
    }
    servedClientGone();
}

void RemoteServer::servedClientGone()
{
    if (m_servedClient) {
        m_servedClient->disconnect(this);
        m_servedClient->deleteLater();
    }
    m_servedClientDuplicate.reset();
    endRemoteMode();
}

// A scan or a run of the list the client left running is stopped first; remote mode ends once
// the stop is over, so the next client finds the instrument at rest.
void RemoteServer::endRemoteMode()
{
    m_servedClient = nullptr;
    m_requestInProgress = false;
    m_arrivalWaiting = false;
    m_servedClientLeft = false;
    if (!m_sequence.Running()) {
        leaveRemoteMode();
        return;
    }
    const QPointer<RemoteServer> self(this);
    m_sequence.Action_RemoteControl_Stop([self](const RemoteOutcome &outcome) {
        if (!self)
            return;
        if (outcome)
            self->m_replies.SetRemoteReply(*outcome);
        self->leaveRemoteMode();
    });
}

void RemoteServer::leaveRemoteMode()
{
    m_remoteClient = false;
    showRemoteMode();
}

// A client that closed its side is not an error: its disconnection follows, and a request it
// left running still answers it if it only shut down its sending side.
void RemoteServer::ServerSocketClientError(QTcpSocket *socket)
{
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    closeConnection(*socket);
}

// Aborting a connected socket reports its disconnection at once; the explicit call covers a
// socket that had already lost its connection, and does nothing when the report came. A client
// let go gets no late answer either.
void RemoteServer::closeConnection(QTcpSocket &socket)
{
    if (&socket == m_servedClient)
        m_servedClientDuplicate.reset();
    socket.abort();
    ServerSocketClientDisconnect(&socket);
}

// Every arrival is held in the receive buffer, whose size bounds what a client can make the
// program keep. One arrival takes one request; bytes that arrive while a request runs count as
// one more arrival once it is over, so a client that sends its next request the moment it reads
// an answer is never left waiting.
void RemoteServer::ServerSocketClientRead(QTcpSocket *socket)
{
    if (socket != m_servedClient || !storeArrival(*socket))
        return;
    if (m_requestInProgress) {
        m_arrivalWaiting = true;
        return;
    }
    takeOneRequest();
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
    m_requestInProgress = true;
    std::optional<QByteArray> request = m_receiveBuffer.takeRequest();
    if (!request) {
        finishRequest();
        return;
    }
    const QPointer<QTcpSocket> requester = m_servedClient;
    m_request = std::move(*request);
    Action_RemoteServerProcess([this, requester] {
        sendReply(requester);
        m_request.clear();
        m_replies.emptyReplyText();
        finishRequest();
    });
}

void RemoteServer::finishRequest()
{
    m_requestInProgress = false;
    if (std::exchange(m_servedClientLeft, false)) {
        servedClientGone();
        return;
    }
    if (std::exchange(m_arrivalWaiting, false))
        takeOneRequest();
}

// A client that shut down its sending side after its request has been let go by its socket;
// its answer still reaches it through the second handle.
void RemoteServer::sendReply(QTcpSocket *requester)
{
    const QByteArray answer = m_replies.StoredRemoteReply().reply + remote::kTerminator;
    if (!requester || requester->state() != QAbstractSocket::ConnectedState) {
        if (requester == m_servedClient && m_servedClientDuplicate)
            m_servedClientDuplicate->send(answer);
        return;
    }
    requester->write(answer);
    requester->flush();
    if (requester->bytesToWrite() > remote::kUnsentReplyLimit)
        closeConnection(*requester);
}

// Nothing the connection sent is executed, neither the offending line nor what came with it.
void RemoteServer::closeCrossProtocolClient(QTcpSocket &socket)
{
    m_receiveBuffer.clear();
    closeConnection(socket);
}

void RemoteServer::closeServedClientQuietly()
{
    m_servedClientDuplicate.reset();
    if (QTcpSocket *socket = m_servedClient.data()) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_servedClient = nullptr;
}

void RemoteServer::showRemoteMode()
{
    if (m_remoteClient) {
        m_setFlow.Action_RemoteControl_Enable();
        m_scanFlow.Action_RemoteControl_Enable();
    } else if (!m_clientsAllowed) {
        m_setFlow.Action_RemoteControl_Refuse();
        m_scanFlow.Action_RemoteControl_Refuse();
    } else {
        m_setFlow.Action_RemoteControl_Disable();
        m_scanFlow.Action_RemoteControl_Disable();
    }
}
