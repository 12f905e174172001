#include "remote/RemoteServer.h"

#include "common/CommaText.h"
#include "remote/RemoteProtocol.h"
#include "remote/ServedClient.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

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
    releaseClient();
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
    return ServerSocket.isListening() && m_client;
}

// A port that is taken or not allowed leaves the program without remote control; whoever
// started the server tells the operator.
void RemoteServer::Action_RemoteServerStart()
{
    if (ServerSocket.isListening())
        return;
    m_clientsAllowed = true;
    releaseClient();
    showRemoteMode();
    if (!ServerSocket.listen(m_listenAddress, m_port))
        emit listenFailed(ServerSocket.serverError(), ServerSocket.errorString());
}

void RemoteServer::Action_RemoteServerStop()
{
    releaseClient();
    showRemoteMode();
    ServerSocket.close();
}

// Remote mode ends as on any disconnect, and shows the refusal then.
void RemoteServer::takeBack()
{
    m_clientsAllowed = false;
    if (!m_client)
        showRemoteMode();
    else if (m_client->phase() != ServedClient::Phase::Leaving)
        closeConnection(*m_client);
}

void RemoteServer::allowClients()
{
    m_clientsAllowed = true;
    if (!m_client)
        showRemoteMode();
}

void RemoteServer::Action_RemoteServerProcess(RemoteDone done)
{
    if (!ServerSocket.isListening() || !m_client || m_client->request().isEmpty()) {
        done();
        return;
    }
    m_commands.execute(commatext::split(m_client->request()), std::move(done));
}

void RemoteServer::acceptPendingConnections()
{
    while (QTcpSocket *socket = ServerSocket.nextPendingConnection())
        ServerSocketClientConnect(socket);
}

// A client turned away, second or after the operator took the instrument back, is closed at
// once without a word and never heard of again, so a client tells the two cases apart only by
// what it knows. A held client that has closed already, but whose socket has not said so yet,
// leaves first: a port probe just before a script must not keep the script out.
void RemoteServer::ServerSocketClientConnect(QTcpSocket *socket)
{
    if (m_client && m_client->phase() == ServedClient::Phase::Waiting && m_client->hasClosed())
        ServerSocketClientDisconnect(m_client);
    if (m_client || !m_clientsAllowed) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto *client = new ServedClient(socket, this);
    connect(socket, &QTcpSocket::disconnected, client, [this, client] { ServerSocketClientDisconnect(client); });
    connect(socket, &QTcpSocket::errorOccurred, client, [this, client] { ServerSocketClientError(client); });
    connect(socket, &QTcpSocket::readyRead, client, [this, client] { ServerSocketClientRead(client); });
    m_client = client;
    showRemoteMode();
}

// The request of a client that leaves runs to its end first, so the instrument's command
// completes and a scan it started is stopped below like any other.
void RemoteServer::ServerSocketClientDisconnect(ServedClient *client)
{
    if (client != m_client || client->phase() == ServedClient::Phase::Leaving)
        return;
    if (client->isExecuting()) {
        client->noteLeft();
        return;
    }
    servedClientGone();
}

void RemoteServer::servedClientGone()
{
    m_client->silence();
    m_client->noteLeaving();
    endRemoteMode();
}

// A scan or a run of the list the client left running is stopped first; remote mode ends once
// the stop is over, so the next client finds the instrument at rest.
void RemoteServer::endRemoteMode()
{
    const QPointer<RemoteServer> self(this);
    const QPointer<ServedClient> leaving(m_client);
    if (!m_sequence.Running()) {
        leaveRemoteMode(leaving);
        return;
    }
    m_sequence.Action_RemoteControl_Stop([self, leaving](const RemoteOutcome &outcome) {
        if (!self)
            return;
        if (outcome)
            self->m_replies.SetRemoteReply(*outcome);
        if (leaving)
            self->leaveRemoteMode(leaving);
    });
}

// A stop that ends after the server was stopped, or after another client came, leaves that alone.
void RemoteServer::leaveRemoteMode(const ServedClient *leaving)
{
    if (leaving != m_client)
        return;
    releaseClient();
    showRemoteMode();
}

// A client that closed its side is not an error: its disconnection follows, and a request it
// left running still answers it if it only shut down its sending side.
void RemoteServer::ServerSocketClientError(ServedClient *client)
{
    if (client->socket().error() == QAbstractSocket::RemoteHostClosedError)
        return;
    closeConnection(*client);
}

// Aborting a connected socket reports its disconnection at once; the explicit call covers a
// socket that had already lost its connection, and does nothing when the report came. A client
// let go gets no late answer either.
void RemoteServer::closeConnection(ServedClient &client)
{
    client.abort();
    ServerSocketClientDisconnect(&client);
}

// One arrival takes one request; bytes that arrive while a request runs count as one more
// arrival once it is over, so a client that sends its next request the moment it reads an
// answer is never left waiting.
void RemoteServer::ServerSocketClientRead(ServedClient *client)
{
    if (client != m_client)
        return;
    if (client->storeArrival() == ServedClient::Arrival::CrossProtocol) {
        closeConnection(*client);
        return;
    }
    if (client->isExecuting()) {
        client->noteArrival();
        return;
    }
    takeOneRequest();
}

void RemoteServer::takeOneRequest()
{
    if (!m_client->beginRequest())
        return;
    const QPointer<ServedClient> requester(m_client);
    Action_RemoteServerProcess([this, requester] {
        const QByteArray answer = m_replies.StoredRemoteReply().reply + remote::kTerminator;
        m_replies.emptyReplyText();
        if (!requester)
            return;
        if (!requester->answer(answer))
            closeConnection(*requester);
        finishRequest(requester);
    });
}

void RemoteServer::finishRequest(ServedClient *client)
{
    if (client != m_client)
        return;
    switch (client->endRequest()) {
    case ServedClient::Phase::ExecutingGone:
        servedClientGone();
        return;
    case ServedClient::Phase::ExecutingMore:
        takeOneRequest();
        return;
    default:
        return;
    }
}

void RemoteServer::releaseClient()
{
    if (!m_client)
        return;
    m_client->silence();
    std::exchange(m_client, nullptr)->deleteLater();
}

void RemoteServer::showRemoteMode()
{
    if (m_client) {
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
