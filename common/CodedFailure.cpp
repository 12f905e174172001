/*
 * An empty code still leaves the separator in front of the text.
 */
#include "common/CodedFailure.h"

#include "common/DeviceMessages.h"

narrowtext::Text CodedFailure::message() const
{
    return code + devicetext::kCodeSeparator + text;
}
