#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace remote {

// True for a request that is an HTTP request line (a method followed by more fields) or a Host
// header line: what a web page makes a browser send to this port. No command of the protocol
// looks like either.
bool isCrossProtocolRequest(const QList<QByteArray> &fields);

// Watches every line a connection sends, including lines the full receive buffer drops before
// they are ever taken as requests: a page could otherwise pad its headers until the request line
// falls out of the buffer and its body is read as commands.
class CrossProtocolScanner {
public:
    // Feeds the connection's bytes in the order they came; true once any line looked like HTTP.
    bool feed(QByteArrayView bytes);
    void reset();

private:
    void judgeLine();

    // The start of the current line, as much of it as a request can ever hold.
    QByteArray lineHead_;
    bool lineJudged_ = false;
    bool tripped_ = false;
};

}
