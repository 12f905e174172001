#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

namespace remote {

// A second handle on a connected TCP socket. A client that shuts down its sending side after a
// request still waits for the answer, but Qt lets its own handle go as soon as it reads the end
// of the stream; the answer then leaves through this one.
class SocketDuplicate {
public:
    // Nothing when the system gives no second handle.
    static std::unique_ptr<SocketDuplicate> of(qintptr descriptor);
    ~SocketDuplicate();
    SocketDuplicate(const SocketDuplicate &) = delete;
    SocketDuplicate &operator=(const SocketDuplicate &) = delete;

    // Sends what the socket takes now without waiting; false when it took nothing.
    bool send(QByteArrayView bytes);

private:
    explicit SocketDuplicate(qintptr descriptor) : m_descriptor(descriptor) {}

    qintptr m_descriptor;
};

}
