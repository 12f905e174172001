/*
 * Checks the steps a reply passes through on its way from the port to a value. Bytes collect in a
 * bounded buffer, a finished line is judged by the rule for its command word, and its fields are
 * then turned into positions or an info value. The log format for text and raw bytes is checked as
 * well. The tests share no state, and the parsing ones run through tables or single calls.
 */
#include "device/CommunicationLog.h"
#include "device/ReceiveBuffer.h"
#include "device/ReplyFields.h"
#include "device/ReplyRules.h"

#include <gtest/gtest.h>

using namespace device;

namespace {

struct Judgement {
    const char *word;
    const char *line;
    ReplyVerdict verdict;
};

// Length is judged before content: "?" answered by "?" is TooShort, not NoMatch. Pairs of rows pin
// the shortest length, for example "POS 3 " with six characters fails and "POS 3 1" with seven
// passes. The beginning must match exactly, including case. STOP and the empty word show that a
// word without a reply format of its own gets TooShort.
const Judgement kJudgements[] = {
    {"?", "Razir FM Ver1.0", ReplyVerdict::Valid},
    {"?", "Razir FM Ver1.", ReplyVerdict::TooShort},
    {"?", "razir FM Ver1.0", ReplyVerdict::NoMatch},
    {"?", "?", ReplyVerdict::TooShort},
    {"HOME", "G", ReplyVerdict::Valid},
    {"HOME", "xxG", ReplyVerdict::NoMatch},
    {"HOME", "", ReplyVerdict::TooShort},
    {"HOME", "g", ReplyVerdict::NoMatch},
    {"POS", "POS 3 1", ReplyVerdict::Valid},
    {"POS", "POS 3 ", ReplyVerdict::TooShort},
    {"POS", "xPOS 3 1", ReplyVerdict::NoMatch},
    {"GO", "GO 3 1", ReplyVerdict::Valid},
    {"GO", "GO 3 ", ReplyVerdict::TooShort},
    {"INFO", "INFO 0 F", ReplyVerdict::Valid},
    {"INFO", "INFO 0 ", ReplyVerdict::TooShort},
    {"BKEN", "BKEN 0", ReplyVerdict::Valid},
    {"BKEN", "BKEN ", ReplyVerdict::TooShort},
    {"BKEN", "bken 0", ReplyVerdict::NoMatch},
    {"STOP", "STOP OK", ReplyVerdict::TooShort},
    {"", "G", ReplyVerdict::TooShort},
};

}

TEST(ReplyRules, EachCommandWordHasItsShortestReplyAndItsBeginning)
{
    for (const auto &[word, line, verdict] : kJudgements)
        EXPECT_EQ(judgeReply(replyRuleFor(word), line), verdict) << word << " / " << line;
}

TEST(ReplyFields, PositionsNeedFiveFieldsSelectorThreeAndNoNegativeValue)
{
    // Commas, tabs and runs of blanks all separate fields, and the count must be exactly five:
    // word, selector and three positions. One bad field rejects the whole reply, be it negative,
    // mixed with letters or too large for 32 bits.
    const std::pair<const char *, std::optional<MotorPositions>> cases[] = {
        {"POS 3 120 245 330", MotorPositions{120, 245, 330}},
        {"GO 3 0 6000 1", MotorPositions{0, 6000, 1}},
        {"POS,3,10,20,30", MotorPositions{10, 20, 30}},
        {"POS 3\t10  20,30", MotorPositions{10, 20, 30}},
        {"POS 3 10 20", std::nullopt},
        {"POS 3 10 20 30 40", std::nullopt},
        {"POS 2 10 20 30", std::nullopt},
        {"POS 3 10 -1 30", std::nullopt},
        {"POS 3 10 1x 30", std::nullopt},
        {"POS 3 10 99999999999 30", std::nullopt},
    };
    for (const auto &[reply, positions] : cases)
        EXPECT_EQ(positionsFromReply(reply), positions) << reply;
}

TEST(ReplyFields, InfoValueIsTheThirdFieldOfTheSlotAsked)
{
    // A reply for another slot, a missing value and a surplus field all give an empty string.
    // Unquoted, "two words" makes four fields; quotes keep it as one.
    EXPECT_EQ(infoValueFromReply("INFO 1 VD2401150007", 1), "VD2401150007");
    EXPECT_EQ(infoValueFromReply("INFO 2 400.0-700.0", 1), "");
    EXPECT_EQ(infoValueFromReply("INFO 1", 1), "");
    EXPECT_EQ(infoValueFromReply("INFO 1 two words", 1), "");
    EXPECT_EQ(infoValueFromReply("INFO 1 \"two words\"", 1), "two words");
    EXPECT_EQ(infoValueFromReply("INFO,0,F410", 0), "F410");
}

TEST(ReceiveBuffer, HoldsAtMost1024BytesAndDropsTheRest)
{
    ReceiveBuffer buffer;
    for (int i = 0; i < 1023; ++i)
        ASSERT_TRUE(buffer.append('a'));
    // Byte 1024 still fits. The next one is refused and leaves both the count and the last byte as
    // they were.
    EXPECT_TRUE(buffer.append('b'));
    EXPECT_EQ(buffer.count(), 1024);
    EXPECT_FALSE(buffer.append('c'));
    EXPECT_EQ(buffer.count(), 1024);
    EXPECT_EQ(buffer.last(), 'b');
    buffer.clear();
    EXPECT_EQ(buffer.count(), 0);
    EXPECT_THROW(buffer.last(), std::out_of_range);
}

TEST(ReceiveBuffer, DroppingTheFirstByteMovesTheRestForward)
{
    ReceiveBuffer buffer;
    // The view ends before the literal's terminating zero, so four bytes go in.
    for (const char byte : QByteArrayView("xxG\r"))
        buffer.append(byte);
    buffer.dropFirst();
    EXPECT_EQ(buffer.bytes(), QByteArrayView("xG\r"));
    buffer.dropFirst();
    buffer.dropFirst();
    EXPECT_EQ(buffer.bytes(), QByteArrayView("\r"));
    buffer.dropFirst();
    EXPECT_EQ(buffer.count(), 0);
    // Dropping from an empty buffer is allowed and changes nothing, unlike last(), which throws.
    buffer.dropFirst();
    EXPECT_EQ(buffer.count(), 0);
}

TEST(CommunicationLogLine, StampTextAndHexBytes)
{
    const QDateTime when(QDate(2024, 1, 15), QTime(9, 5, 3));
    // No bytes given means no hex part at all, whereas an empty view, as in the last case, still
    // prints the two marks "##".
    EXPECT_EQ(CommunicationLog::formatLine(when, QStringLiteral("Send Command <POS 3>"), std::nullopt),
              "[240115-090503] Send Command <POS 3>");
    EXPECT_EQ(CommunicationLog::formatLine(when, QStringLiteral("OnRxChar (2)"), QByteArrayView("\x47\x0D")),
              "[240115-090503] OnRxChar (2) #{47}{0D}#");
    // The length is given explicitly because a view made from the literal alone would stop at the
    // leading zero byte and be empty.
    EXPECT_EQ(CommunicationLog::formatLine(when, QStringLiteral("RxBuffer (3)"), QByteArrayView("\x00\xFF\x0A", 3)),
              "[240115-090503] RxBuffer (3) #{00}{FF}{0A}#");
    EXPECT_EQ(CommunicationLog::formatLine(when, QStringLiteral("RxBuffer (0)"), QByteArrayView()),
              "[240115-090503] RxBuffer (0) ##");
}
