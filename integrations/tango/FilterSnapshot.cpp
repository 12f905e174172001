/*
 * Words a command's outcome as the message to show, and recognises device errors by the prefix of
 * their code.
 */
#include "integrations/tango/FilterSnapshot.h"

namespace zotango {

std::string describe(const CommandOutcome &outcome)
{
    if (outcome.succeeded || (outcome.code.empty() && outcome.text.empty()))
        return outcome.reply;
    if (outcome.code.empty() || outcome.code == "NONE")
        return outcome.text;
    return outcome.code + " : " + outcome.text;
}

bool isDeviceError(const std::string &code)
{
    return code.starts_with("ERRDV");
}

}
