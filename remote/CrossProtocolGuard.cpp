#include "CrossProtocolGuard.h"

#include "CommaText.h"
#include "RemoteProtocol.h"

#include <algorithm>

namespace remote {

namespace {

bool isHttpMethod(const QByteArray &field)
{
    return std::ranges::any_of(kHttpMethods, [&](std::string_view method) {
        return QByteArrayView(field) == QByteArrayView(method.data(), qsizetype(method.size()));
    });
}

// Header names are case-insensitive in HTTP, so "host:" is the same header.
bool isHostHeader(const QByteArray &field)
{
    const QByteArrayView header(kHostHeader.data(), qsizetype(kHostHeader.size()));
    return field.size() >= header.size() && field.first(header.size()).compare(header, Qt::CaseInsensitive) == 0;
}

}

bool isCrossProtocolRequest(const QList<QByteArray> &fields)
{
    if (fields.isEmpty())
        return false;
    return (isHttpMethod(fields.first()) && fields.size() > 1) || isHostHeader(fields.first());
}

bool CrossProtocolScanner::feed(QByteArrayView bytes)
{
    for (char byte : bytes) {
        if (byte == kTerminator) {
            judgeLine();
            lineHead_.clear();
            lineJudged_ = false;
        } else if (!lineJudged_) {
            lineHead_.append(byte);
            if (lineHead_.size() == kReceiveBufferSize)
                judgeLine();
        }
    }
    return tripped_;
}

void CrossProtocolScanner::reset()
{
    lineHead_.clear();
    lineJudged_ = false;
    tripped_ = false;
}

void CrossProtocolScanner::judgeLine()
{
    if (lineJudged_)
        return;
    lineJudged_ = true;
    tripped_ = tripped_ || isCrossProtocolRequest(commatext::split(lineHead_));
}

}
