/*
 * Spots HTTP in a stream of command lines by how a line begins and by its last field. The scanner
 * takes bytes one at a time and keeps the state of the current line between calls, so it does not
 * matter how the stream is cut into chunks. A line's head is judged once, at the terminator or as
 * soon as the head buffer is full, while the last field has to wait for the terminator. Once
 * tripped, the scanner stays so until reset().
 */
#include "remote/CrossProtocolGuard.h"

#include "common/CommaText.h"
#include "remote/RemoteProtocol.h"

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
    // The size test has to come first, because first() needs that many bytes. Only the start is
    // compared, so a field with the header's value attached matches too.
    return field.size() >= header.size() && field.first(header.size()).compare(header, Qt::CaseInsensitive) == 0;
}

// Field splitting ends a plain field at a comma or at any byte from 0x01 to 0x20.
bool isFieldSeparator(char byte)
{
    // A zero byte and bytes from 0x80 up count as part of a field, whether char is signed or not.
    return byte == ',' || (byte >= 0x01 && byte <= 0x20);
}

// This takes the size of the list's first entry, so the longest version has to stand first there.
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
        // Runs for each byte of the line, even after the head was judged, since the version stands
        // at the very end.
        trackLastField(byte);
        if (!m_lineJudged) {
            m_lineHead.append(byte);
            if (m_lineHead.size() == kReceiveBufferSize)
                judgeLine();
        }
    }
    return m_tripped;
}

void CrossProtocolScanner::reset()
{
    m_lineHead.clear();
    m_lineJudged = false;
    m_lastField.clear();
    m_fieldEnded = false;
    m_tripped = false;
}

void CrossProtocolScanner::judgeLine()
{
    if (m_lineJudged)
        return;
    m_lineJudged = true;
    m_tripped = m_tripped || isCrossProtocolRequest(commatext::split(m_lineHead));
}

void CrossProtocolScanner::trackLastField(char byte)
{
    if (isFieldSeparator(byte)) {
        // The field is only marked as ended and is dropped when the next one begins, so spaces
        // after the version do not hide it.
        m_fieldEnded = true;
        return;
    }
    if (m_fieldEnded) {
        m_lastField.clear();
        m_fieldEnded = false;
    }
    // One byte more than the longest version is kept, so a longer field cannot match by being cut:
    // "HTTP/1.1x" stays different from "HTTP/1.1".
    if (m_lastField.size() <= kLongestVersion)
        m_lastField.append(byte);
}

void CrossProtocolScanner::endLine()
{
    // A line shorter than the head buffer is judged here for the first time, so this must come
    // before the head is cleared.
    judgeLine();
    m_tripped = m_tripped || isHttpVersion(m_lastField);
    m_lineHead.clear();
    m_lineJudged = false;
    m_lastField.clear();
    m_fieldEnded = false;
}

}
