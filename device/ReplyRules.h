#pragma once

#include <QByteArrayView>

namespace device {

// What a reply to one command word must look like: at least `shortest` characters, and either
// beginning with `expected` or, for an exact rule, being exactly `expected`.
struct ReplyRule {
    const char *word;
    int shortest;
    const char *expected;
    bool exact;
};

// The rule for the last command word sent; nullptr for a word the instrument has no reply for.
const ReplyRule *replyRuleFor(QByteArrayView commandWord);

// The verdict on one complete line (without its carriage return). A line too short for its
// rule, or a word without a rule, fails at once; a long enough line that does not match may
// still hold the reply after leading noise.
enum class ReplyVerdict { Valid, TooShort, NoMatch };
ReplyVerdict judgeReply(const ReplyRule *rule, QByteArrayView line);

}
