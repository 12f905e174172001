#pragma once

#include "remote/CrossProtocolGuard.h"
#include "remote/ReceiveBuffer.h"
#include "remote/SocketDuplicate.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class QTcpSocket;

// The one client being served, from its connection until the server lets it go: its socket, the
// bytes it sent and not yet taken as a request, the request under way, and where it stands. The
// server makes one on connect and frees it once; while one is held the program is in remote mode.
class ServedClient : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Waiting,        // for a whole request
        Executing,      // a request runs; bytes arriving meanwhile wait in the receive buffer
        ExecutingMore,  // ... and bytes arrived: they count as one arrival once it is over
        ExecutingGone,  // ... and the client left: it is let go once the request is over
        Leaving,        // the client left; what it left running is being stopped
    };

    enum class Arrival { Stored, CrossProtocol };

    // Takes the socket over; it goes with this object.
    ServedClient(QTcpSocket *socket, QObject *parent);

    QTcpSocket &socket() const { return *m_socket; }
    Phase phase() const { return m_phase; }
    bool isExecuting() const;

    // Reads what arrived into the receive buffer; an HTTP request is told apart and not stored.
    Arrival storeArrival();
    // Starts executing the next whole request held, if there is one.
    bool beginRequest();
    const QByteArray &request() const { return m_request; }
    void noteArrival();
    void noteLeft();
    // The phase the request ended in; back to waiting.
    Phase endRequest();
    void noteLeaving();

    // False when the client reads so slowly that its unsent answers pile up. A client that shut
    // down its sending side is answered through the socket's second handle.
    bool answer(const QByteArray &answer);

    // The client closed its side and nothing of it is left to read, although its socket may not
    // have been told yet.
    bool hasClosed() const;

    // Closes the connection with no late answer through the second handle.
    void abort();
    // Closes the connection and stops reporting anything about it.
    void silence();

private:
    QTcpSocket *m_socket;
    // The client's answers leave through this once it has shut down its sending side.
    std::unique_ptr<remote::SocketDuplicate> m_duplicate;
    remote::ReceiveBuffer m_receiveBuffer;
    remote::CrossProtocolScanner m_crossProtocolScanner;
    QByteArray m_request;
    Phase m_phase = Phase::Waiting;
};
