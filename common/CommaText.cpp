/*
 * Turns a line into a list of owned strings, for bytes and for decoded text, by running one shared
 * template over FieldCursor.
 */
#include "common/CommaText.h"

#include "common/CommaFields.h"

#include <string>

namespace commatext {

namespace {

// The line a, "b""c", gives three fields: a, then b"c, then an empty one for the closing
// separator.
template <typename Char, typename Fields, typename MakeField>
Fields splitFields(std::basic_string_view<Char> text, Char separator, MakeField makeField)
{
    Fields fields;
    FieldCursor<Char> cursor(text, separator);
    // A field with doubled quotes is returned as a view into this buffer, which the next such
    // field overwrites, so makeField must copy the text.
    std::basic_string<Char> room;
    RawField<Char> field;
    while (cursor.next(field))
        fields.append(makeField(fieldText(field, room)));
    return fields;
}

}

QList<QByteArray> split(QByteArrayView text, char separator)
{
    return splitFields<char, QList<QByteArray>>(std::string_view(text.data(), std::size_t(text.size())), separator,
                                                [](std::string_view field) {
                                                    return QByteArray(field.data(), qsizetype(field.size()));
                                                });
}

QStringList split(QStringView text, QChar separator)
{
    return splitFields<char16_t, QStringList>(std::u16string_view(text.utf16(), std::size_t(text.size())),
                                              separator.unicode(), [](std::u16string_view field) {
                                                  // QChar has the layout of char16_t, and this
                                                  // constructor copies the characters.
                                                  return QString(reinterpret_cast<const QChar *>(field.data()),
                                                                 qsizetype(field.size()));
                                              });
}

}
