/*
 * Checks the text exchanged with the program in both directions: requests built from numbers,
 * replies parsed into values, and message bytes converted to UTF-8. The parsers return an
 * optional, and the tests keep two outcomes apart: a reply that reports a failure is still read
 * and yields a value saying so, while a reply of the wrong shape yields nothing. All of it works
 * on strings, so no connection is needed.
 */
#include "integrations/tango/NarrowText.h"
#include "integrations/tango/ProtocolReplies.h"
#include "integrations/tango/ProtocolRequests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace zotango;

TEST(ProtocolRequests, NumbersTravelAsTheShortestExactDecimalWithTheProgramsSeparator)
{
    struct Case {
        std::string request;
        std::string expected;
    };
    // With a decimal comma each number is put in quotes, whole ones included, because the comma
    // also separates the fields: an unquoted 512,5 would read as the two fields 512 and 5.
    const Case cases[] = {
        {setBandRequest(512.5, 20, DecimalSeparator::Point), "SETC,512.5,20"},
        {setBandRequest(512.5, 20, DecimalSeparator::Comma), "SETC,\"512,5\",\"20\""},
        {setEdgesRequest(502.25, 522.75, DecimalSeparator::Point), "SETR,502.25,522.75"},
        {scanRequest(500, 503, 10, 1, 0.2, DecimalSeparator::Point), "SCAN,500,503,10,1,0.2"},
        {scanRequest(500, 503, 10, 1, 0.2, DecimalSeparator::Comma), "SCAN,\"500\",\"503\",\"10\",\"1\",\"0,2\""},
        // No exponent form, which the program would not read as a number.
        {setBandRequest(0.00001, 1e20, DecimalSeparator::Point), "SETC,0.00001,100000000000000000000"},
        {setBandRequest(-3.5, 10, DecimalSeparator::Point), "SETC,-3.5,10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.request, c.expected);
}

TEST(ProtocolRequests, OnlyTheCommandsOwnOkReplyIsSuccess)
{
    struct Case {
        const char *request;
        const char *reply;
        bool success;
    };
    // The reply must carry the command word of its own request, so \"SETR OK\" does not confirm a
    // SETC, and a trailing space after \"STOP OK\" already spoils the match. Replies to LADC and
    // STEP may carry fields after the OK. \"STEP END\" counts as success too, since reaching the
    // end of the list is no failure.
    const Case cases[] = {
        {"SETC,512.5,20", "SETC OK", true},   {"SETR,500,520", "SETR OK", true},
        {"SCAN,500,503,10,1,0.2", "SCAN OK", true}, {"STOP", "STOP OK", true},
        {"RESET", "RESET OK", true},          {"SETC,512.5,20", "SETC FAIL", false},
        {"SETC,512.5,20", "SETR OK", false},  {"SETC,512.5,20", "", false},
        {"STOP", "STOP OK ", false},          {"RESET", "UNKNOWN COMMAND", false},
        {"SCAN,500,503,10,1,0.2", "SCAN SUCCESS", false},
        {"LCLR", "LCLR OK", true},            {"LADC,500,10,1", "LADC OK,3", true},
        {"LADC,500,10,1", "LADC FAIL,3", false}, {"STEP", "STEP OK,1,500.0,10.0,495.00,505.00,1,2,3", true},
        {"STEP", "STEP END", true},           {"STEP", "STEP FAIL,1", false},
        {"RUN", "RUN OK", true},              {"RUN", "RUN FAIL,2", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSuccessReply(c.request, c.reply), c.success) << c.request << " -> " << c.reply;
}

TEST(ProtocolReplies, BandReplyGivesTheCellThePositionsOrAFailure)
{
    // After OK come seven fields: the four values of the band in the order cwl, fwhm, sw, lw, then
    // the three motor positions.
    const auto atCell = readBandReply("GETB OK,512.5,20.0,502.50,522.50,1200,3400,5600");
    ASSERT_TRUE(atCell);
    EXPECT_EQ(atCell->kind, BandReading::Kind::AtCell);
    EXPECT_DOUBLE_EQ(atCell->band.cwl, 512.5);
    EXPECT_DOUBLE_EQ(atCell->band.fwhm, 20.0);
    EXPECT_DOUBLE_EQ(atCell->band.sw, 502.5);
    EXPECT_DOUBLE_EQ(atCell->band.lw, 522.5);
    EXPECT_EQ(atCell->positions, (MotorPositions{1200, 3400, 5600}));

    // Off the table there is no band to report, but the positions are still given and read.
    const auto offTable = readBandReply("GETB NONE,0,0,0");
    ASSERT_TRUE(offTable);
    EXPECT_EQ(offTable->kind, BandReading::Kind::OffTable);
    EXPECT_EQ(offTable->positions, (MotorPositions{0, 0, 0}));

    // The reply is understood, so the optional holds a reading; the failure is told by its kind.
    const auto failed = readBandReply("GETB FAIL");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, BandReading::Kind::Failed);
}

TEST(ProtocolReplies, ConfirmedBandIsReadLikeTheBandUnderItsOwnWord)
{
    const auto atCell = readConfirmedBandReply("GETL OK,512.5,20.0,502.50,522.50,1200,3400,5600");
    ASSERT_TRUE(atCell);
    EXPECT_EQ(atCell->kind, BandReading::Kind::AtCell);
    EXPECT_DOUBLE_EQ(atCell->band.lw, 522.5);
    EXPECT_EQ(atCell->positions, (MotorPositions{1200, 3400, 5600}));
    EXPECT_EQ(readConfirmedBandReply("GETL NONE,0,0,0")->kind, BandReading::Kind::OffTable);
    EXPECT_EQ(readConfirmedBandReply("GETL FAIL")->kind, BandReading::Kind::Failed);
    // Each word reads only its own replies.
    EXPECT_FALSE(readConfirmedBandReply("GETB OK,512.5,20.0,502.50,522.50,1200,3400,5600"));
    // Accepting the other word would let a confirmed band pass for the current one, or the
    // reverse.
    EXPECT_FALSE(readBandReply("GETL NONE,0,0,0"));
}

// A word the device does not know, from a newer program, is read as busy, never as a failure to tell.
TEST(ProtocolReplies, ConditionIsOneOfTheProgramsSixWordsOrAnotherOfANewerProgram)
{
    struct Case {
        const char *reply;
        std::optional<ProgramCondition> condition;
    };
    // Everything after \"GETS \" is compared as one word, so \"READY,1\" is not READY but Other.
    // An empty word, or a reply that does not begin with GETS and a space, gives no condition at
    // all.
    const Case cases[] = {
        {"GETS NONE", ProgramCondition::NoInstrument}, {"GETS CONNECTING", ProgramCondition::Connecting},
        {"GETS NOTABLE", ProgramCondition::NoTable},   {"GETS READY", ProgramCondition::Ready},
        {"GETS MOVING", ProgramCondition::Moving},     {"GETS SCAN", ProgramCondition::Scanning},
        {"GETS LATE", ProgramCondition::LateReply},
        {"GETS WAITING", ProgramCondition::Other},     {"GETS READY,1", ProgramCondition::Other},
        {"UNKNOWN COMMAND", std::nullopt},             {"GETS", std::nullopt},
        {"GETS ", std::nullopt},                       {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readConditionReply(c.reply), c.condition) << c.reply;
}

TEST(ProtocolReplies, RepliesOfAnotherShapeAreNotRead)
{
    // A wrong number of fields is enough to refuse a reply. The decimal comma in \"512,5\" makes
    // eight fields after OK where seven are due, and so does the empty field after a trailing
    // comma. A FAIL with anything behind it is refused as well.
    for (const char *reply : {"", "UNKNOWN COMMAND", "GETB OK", "GETB OK,512.5,20.0,502.50,522.50,1200,3400",
                              "GETB OK,512,5,20.0,502.50,522.50,1200,3400,5600", "GETB NONE,1,2", "GETB NONE,1,2,x",
                              "GETB OK,512.5,20.0,502.50,522.50,1200,3400,5600,", "GETB FAIL,ERRDV02"})
        EXPECT_FALSE(readBandReply(reply)) << reply;
    // SCAN takes exactly four numbers, so both three and five are refused, and IDLE takes none.
    for (const char *reply : {"", "GETP", "GETP SCAN", "GETP SCAN,1,2,500.0", "GETP SCAN,1,2,500.0,1.5,9",
                              "GETP SCAN,a,2,500.0,1.5", "GETP IDLE,0"})
        EXPECT_FALSE(readProgressReply(reply)) << reply;
    // A grid needs its step and at least one column, and a column needs all three of its parts;
    // one bad column spoils the whole reply.
    for (const char *reply : {"", "GETG OK", "GETG OK,0.2", "GETG OK,0.2,10.0:400.0", "GETG OK,0.2,10.0:400.0:700.0,x"})
        EXPECT_FALSE(readGridReply(reply)) << reply;
    // All four fields must be there and the maker must not be empty, though the model and the
    // serial may be.
    for (const char *reply : {"", "UNKNOWN COMMAND", "Zevurer-Oviv,F410,VD2401150007", ",F410,VD1,1.0"})
        EXPECT_FALSE(readIdentityReply(reply)) << reply;
}

TEST(ProtocolReplies, ProgressIsIdleOrStepOfStepsWithTimeLeft)
{
    const auto idle = readProgressReply("GETP IDLE");
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->scanning);

    // The fields are the step, the number of steps, the cwl and the seconds left: step 3 of 11 at
    // 502.0 with 4.5 s to go.
    const auto scanning = readProgressReply("GETP SCAN,3,11,502.0,4.5");
    ASSERT_TRUE(scanning);
    EXPECT_TRUE(scanning->scanning);
    EXPECT_EQ(scanning->step, 3);
    EXPECT_EQ(scanning->steps, 11);
    EXPECT_DOUBLE_EQ(scanning->cwl, 502.0);
    EXPECT_DOUBLE_EQ(scanning->secondsLeft, 4.5);
}

TEST(ProtocolReplies, RunProgressIsReadOnlyDuringARunOfTheList)
{
    const auto run = readRunProgressReply("GETP RUN,2,3,510.0,20.0,1.4");
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->running);
    EXPECT_EQ(run->entry, 2);
    EXPECT_EQ(run->entries, 3);
    EXPECT_EQ(run->fwhm, 20.0);
    EXPECT_EQ(run->secondsLeft, 1.4);
    // Idle and a scan are valid answers that mean no run, so they give a value with running unset,
    // not an empty optional.
    for (const char *reply : {"GETP IDLE", "GETP SCAN,3,11,502.0,4.5"}) {
        const auto none = readRunProgressReply(reply);
        ASSERT_TRUE(none) << reply;
        EXPECT_FALSE(none->running) << reply;
    }
    EXPECT_FALSE(readRunProgressReply("GETP RUN,2,3,510.0"));
    // The reverse does not hold: the scan reader refuses a run outright and does not report it as
    // idle.
    EXPECT_FALSE(readProgressReply("GETP RUN,2,3,510.0,20.0,1.4"));
}

TEST(ProtocolReplies, StepTellsTheEntryAndItsBand)
{
    // The number after OK is the entry, here 4, and the next four fields are its band in the same
    // order as in a GETB reply.
    const auto step = readStepReply("STEP OK,4,512.0,20.0,502.00,522.00,4594,4537,4565");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->index, 4);
    EXPECT_EQ(step->band.cwl, 512.0);
    EXPECT_EQ(step->band.lw, 522.0);
    // The end of the list is a success for isSuccessReply but holds no step to read, so a caller
    // has to tell it from a malformed reply by other means.
    EXPECT_FALSE(readStepReply("STEP END"));
    EXPECT_EQ(listAddRequest(512.5, 20, 0.25, DecimalSeparator::Comma), "LADC,\"512,5\",\"20\",\"0,25\"");
}

TEST(ProtocolReplies, GridHasTheStepAndOneColumnPerFwhmInTableOrder)
{
    // Each column is written as fwhm:lowest:highest, so the second one covers 410.4 to 689.6 at
    // 20.0.
    const auto grid = readGridReply("GETG OK,0.2,10.0:400.0:700.0,20.0:410.4:689.6");
    ASSERT_TRUE(grid);
    EXPECT_DOUBLE_EQ(grid->cwlStep, 0.2);
    // Stops the test here if the count is wrong, as the lines below index the second column.
    ASSERT_EQ(grid->columns.size(), 2u);
    EXPECT_DOUBLE_EQ(grid->columns[1].fwhm, 20.0);
    EXPECT_DOUBLE_EQ(grid->columns[1].lowestCwl, 410.4);
    EXPECT_DOUBLE_EQ(grid->columns[1].highestCwl, 689.6);

    // No table is a readable answer and gives a grid without columns, whereas \"GETG OK\" with
    // nothing after it is refused.
    const auto noTable = readGridReply("GETG FAIL");
    ASSERT_TRUE(noTable);
    EXPECT_TRUE(noTable->columns.empty());
}

TEST(ProtocolReplies, IdentityKeepsEmptyModelAndSerialWhileNoInstrumentIsConnected)
{
    const auto connected = readIdentityReply("Zevurer-Oviv,F410,VD2401150007,1.0");
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->maker, "Zevurer-Oviv");
    EXPECT_EQ(connected->model, "F410");
    EXPECT_EQ(connected->serial, "VD2401150007");
    EXPECT_EQ(connected->version, "1.0");

    // The empty fields between the commas must be kept: dropping them would leave two fields and
    // move the version into the model's place.
    const auto alone = readIdentityReply("Zevurer-Oviv,,,1.0");
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->model.empty());
    EXPECT_TRUE(alone->serial.empty());
}

TEST(NarrowText, RangeSignsOfCodePage949BecomeUnicodeAndUnknownBytesAreMarked)
{
    struct Case {
        // A std::string and not a C string, so that the row with a zero byte keeps all three of
        // its bytes; a C string would end after the first.
        std::string narrow;
        std::string utf8;
    };
    // Each range sign is two bytes in the code page and becomes a single character, while ASCII
    // passes through unchanged.
    const Case cases[] = {
        {"Out of range. Please set [CWL] \xA1\xC3 400.0", "Out of range. Please set [CWL] \u2265 400.0"},
        {"Out of range. Please set [CWL] \xA1\xC2 700.0", "Out of range. Please set [CWL] \u2264 700.0"},
        {"Scan successful.", "Scan successful."},
        {"", ""},
        // A two-byte sign cut off by the end of the text.
        {"set \xA1", "set \uFFFD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8FromCp949(c.narrow), c.utf8);
}
