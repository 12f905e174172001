#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace remote {

// True for a request that is an HTTP request line (a method followed by more fields) or a Host
// header line: what a web page makes a browser send to this port. No command of the protocol
// looks like either.
bool isCrossProtocolRequest(const QList<QByteArray> &fields);

// True for the last field of a line that is an HTTP version, as it ends the request line of any
// method, listed or not.
bool isHttpVersion(QByteArrayView field);

// Watches every line a connection sends, including lines the full receive buffer drops before
// they are ever taken as requests: a page could otherwise pad its headers until the request line
// falls out of the buffer and its body is read as commands. A line is judged on its head (the
// method or the Host header) and, once it ends, on its last field (the HTTP version).
class CrossProtocolScanner {
public:
    // Feeds the connection's bytes in the order they came; true once any line looked like HTTP.
    bool feed(QByteArrayView bytes);
    void reset();

private:
    void judgeLine();
    void trackLastField(char byte);
    void endLine();

    // The start of the current line, as much of it as a request can ever hold.
    QByteArray m_lineHead;
    bool m_lineJudged = false;
    // The start of the current line's last field, one byte longer than any version.
    QByteArray m_lastField;
    bool m_fieldEnded = false;
    bool m_tripped = false;
};

}
