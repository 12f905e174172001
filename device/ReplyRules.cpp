/*
 * Finds the rule for a command word in a fixed table and judges a reply line by it, testing the
 * length before the content.
 */
#include "device/ReplyRules.h"

#include "device/DeviceProtocol.h"

#include <array>

namespace device {
namespace {

constexpr std::array<ReplyRule, 6> kRules = {{
    {kWordIdentity, 15, kIdentityPrefix, false},
    {kWordHome, 1, kHomedReply, true},
    {kWordPosition, 7, kWordPosition, false},
    {kWordGo, 6, kWordGo, false},
    {kWordInfo, 8, kWordInfo, false},
    {kWordBken, 6, kWordBken, false},
}};

}

const ReplyRule *replyRuleFor(QByteArrayView commandWord)
{
    for (const auto &rule : kRules)
        if (commandWord == QByteArrayView(rule.word))
            return &rule;
    return nullptr;
}

// For BKEN, "BKEN" is too short with 4 of 6 characters, "BKEN 1" is valid, and "xBKEN 1" is long
// enough but does not match.
ReplyVerdict judgeReply(const ReplyRule *rule, QByteArrayView line)
{
    if (!rule || line.size() < rule->shortest)
        return ReplyVerdict::TooShort;
    const QByteArrayView expected(rule->expected);
    const bool matches = rule->exact ? line == expected : line.startsWith(expected);
    return matches ? ReplyVerdict::Valid : ReplyVerdict::NoMatch;
}

}
