#pragma once

#include "calibration/CalibrationTable.h"
#include "device/ReplyFields.h"

#include <QString>

// What a move to a calibration cell looks like on the instrument's line and in its replies.
namespace testsupport {

inline QString goLine(const CalibrationCell &cell)
{
    return QStringLiteral("GO 3 %1 %2 %3").arg(cell.position1).arg(cell.position2).arg(cell.position3);
}

inline device::MotorPositions positionsOf(const CalibrationCell &cell)
{
    return {cell.position1, cell.position2, cell.position3};
}

}
