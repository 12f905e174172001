/*
 * Decides whether a reported identity can name a file, builds the kept file's name from it, and
 * checks the date, model and serial at their fixed places in a delivered file's name. keptFileName
 * joins its parts unchecked, so the identity test has to come first.
 */
#include "calibration/CalibrationFileNames.h"

#include "calibration/CalibrationTexts.h"
#include "common/NumberText.h"

#include <algorithm>

namespace calibration {

namespace {

constexpr QStringView kForbiddenInFileName = u"\\/:*?\"<>|";

bool isForbiddenInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || kForbiddenInFileName.contains(c);
}

bool isFileNamePart(QStringView text, qsizetype length)
{
    return text.size() == length && std::none_of(text.begin(), text.end(), isForbiddenInFileName);
}

}

bool isUsableIdentity(bool informationValid, QStringView model, QStringView serial)
{
    return informationValid && isFileNamePart(model, kModelLength) && isFileNamePart(serial, kSerialLength);
}

QString keptFileName(QStringView model, QStringView serial)
{
    QString name = model.toString();
    name.append(QLatin1String(kNameSeparator)).append(serial).append(QLatin1String(kCsvSuffix));
    return name;
}

bool isDeliveredFileNameFor(QStringView fileName, QStringView model, QStringView serial)
{
    if (fileName.size() != kDeliveredNameLength)
        return false;
    // The length test above keeps these fixed cuts inside the name. A date that is not a number
    // becomes -1 and falls below the earliest one accepted.
    const int date = numbertext::parseInteger(fileName.first(kDateLength), -1);
    return date >= kEarliestDeliveryDate
        && fileName.sliced(kDeliveredModelStart, kModelLength) == model
        && fileName.sliced(kDeliveredSerialStart, kSerialLength) == serial;
}

}
