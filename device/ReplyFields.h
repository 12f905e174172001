#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

namespace device {

using MotorPositions = std::array<std::int32_t, 3>;

// A POS or GO reply: exactly five fields, the second one 3, and three positions not below 0.
std::optional<MotorPositions> positionsFromReply(QByteArrayView reply);

// An INFO reply: the third of exactly three fields when the second names the slot asked for,
// otherwise empty.
QByteArray infoValueFromReply(QByteArrayView reply, int slot);

}
