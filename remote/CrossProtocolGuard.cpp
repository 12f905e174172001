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

// Field splitting ends a plain field at a comma or at any byte from 0x01 to 0x20.
bool isFieldSeparator(char byte)
{
    return byte == ',' || (byte >= 0x01 && byte <= 0x20);
}

constexpr qsizetype kLongestVersion = qsizetype(kHttpVersions.front().size());

}

bool isHttpVersion(QByteArrayView field)
{
    return std::ranges::any_of(kHttpVersions, [&](std::string_view version) {
        return field == QByteArrayView(version.data(), qsizetype(version.size()));
    });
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
            endLine();
            continue;
        }
        trackLastField(byte);
        if (!lineJudged_) {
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
    lastField_.clear();
    fieldEnded_ = false;
    tripped_ = false;
}

void CrossProtocolScanner::judgeLine()
{
    if (lineJudged_)
        return;
    lineJudged_ = true;
    tripped_ = tripped_ || isCrossProtocolRequest(commatext::split(lineHead_));
}

void CrossProtocolScanner::trackLastField(char byte)
{
    if (isFieldSeparator(byte)) {
        fieldEnded_ = true;
        return;
    }
    if (fieldEnded_) {
        lastField_.clear();
        fieldEnded_ = false;
    }
    if (lastField_.size() <= kLongestVersion)
        lastField_.append(byte);
}

void CrossProtocolScanner::endLine()
{
    judgeLine();
    tripped_ = tripped_ || isHttpVersion(lastField_);
    lineHead_.clear();
    lineJudged_ = false;
    lastField_.clear();
    fieldEnded_ = false;
}

}
