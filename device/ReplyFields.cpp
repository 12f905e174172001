/*
 * Takes the positions or the info text out of a reply split into fields. Both functions check the
 * number of fields and the second field before they use the rest.
 */
#include "device/ReplyFields.h"

#include "common/CommaText.h"
#include "common/NumberText.h"
#include "device/DeviceProtocol.h"

#include <QString>

namespace device {
namespace {

constexpr int kNotANumber = -1;

int fieldNumber(const QByteArray &field)
{
    return numbertext::parseInteger(QString::fromLatin1(field), kNotANumber);
}

}

std::optional<MotorPositions> positionsFromReply(QByteArrayView reply)
{
    const QList<QByteArray> fields = commatext::split(reply);
    if (fields.size() != 5 || fieldNumber(fields.at(1)) != kAllMotors)
        return std::nullopt;
    MotorPositions positions{};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The positions are the fields at index 2 to 4; one that is no number becomes -1 and
        // rejects the whole reply.
        positions.at(i) = fieldNumber(fields.at(static_cast<qsizetype>(i) + 2));
        if (positions.at(i) < 0)
            return std::nullopt;
    }
    return positions;
}

QByteArray infoValueFromReply(QByteArrayView reply, int slot)
{
    const QList<QByteArray> fields = commatext::split(reply);
    if (fields.size() != 3 || fieldNumber(fields.at(1)) != slot)
        return {};
    return fields.at(2);
}

}
