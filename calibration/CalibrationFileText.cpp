#include "calibration/CalibrationFileText.h"

#include "common/CommaText.h"

#include <QStringDecoder>

namespace calibration {

namespace {

constexpr qsizetype kFirstPrefixLength = 4096;

struct ByteOrderMark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

const ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", QStringConverter::Utf8},
    {"\xFF\xFE", QStringConverter::Utf16LE},
    {"\xFE\xFF", QStringConverter::Utf16BE},
};

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

}

QString decodeCalibrationText(QByteArrayView bytes)
{
    for (const ByteOrderMark &mark : kByteOrderMarks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless);
            return decoder.decode(bytes.sliced(mark.bytes.size()));
        }
    }
    return QString::fromLatin1(bytes);
}

QList<QStringView> cutLines(QStringView text, qsizetype maxLines)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        lines.append(text.sliced(start, end - start));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// Every field of a prefix's split except its last is a field of the whole text's split: a
// field ends only where the next one begins. So once a prefix yields more fields than
// wanted, the wanted ones are final.
QStringList leadingFields(QStringView text, qsizetype maxFields, QChar separator)
{
    for (qsizetype length = kFirstPrefixLength;; length *= 2) {
        if (length >= text.size()) {
            QStringList fields = commatext::split(text, separator);
            return fields.mid(0, maxFields);
        }
        const QStringList fields = commatext::split(text.first(length), separator);
        if (fields.size() > maxFields)
            return fields.mid(0, maxFields);
    }
}

}
