#include "CodedFailure.h"

#include "DeviceMessages.h"

narrowtext::Text CodedFailure::message() const
{
    return code + devicetext::kCodeSeparator + text;
}
