/*
 * Puts text pairs through the operator's and the remote entry point of the set rules and looks at
 * what a check leaves behind: messages and calls in a fake of the main services, the reply of a
 * remote check, and the accepted band. The limits in the expected texts follow from a calibration
 * table built in memory. One list of failing pairs is run through both entry points; the other
 * tests pin down bounds, rounding, locale and odd input.
 */
#include "common/StatusColors.h"
#include "tests/support/FakeMainServices.h"
#include "tests/wavelength/TestCalibrationTable.h"
#include "wavelength/SetParameterRules.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using wavelength::SetParameterRules;

namespace {

// The mode decides what the pair means: CWL and FWHM, or SW and LW. Code and text are kept apart
// because a remote reply carries them separately, while the message bar joins them with " : ".
struct FailingCase {
    InputMode mode;
    const char *first;
    const char *second;
    const char *code;
    const char *text;
};

// One input pair per coded failure, each failing exactly at its own test. The signs are the
// code page's two bytes: A1 C3 for "greater or equal", A1 C2 for "less or equal".
const FailingCase kEveryFailure[] = {
    {InputMode::CwlFwhm, "-1", "20", "ERRSE01", "[CWL] value is invalid."},
    {InputMode::CwlFwhm, "510", "-1", "ERRSE02", "[FWHM] value is invalid."},
    {InputMode::CwlFwhm, "499.5", "20", "ERRSE03", "Out of range. Please set [CWL] \xA1\xC3 500.0"},
    {InputMode::CwlFwhm, "601", "20", "ERRSE04", "Out of range. Please set [CWL] \xA1\xC2 600.5"},
    {InputMode::CwlFwhm, "510", "4", "ERRSE05", "Out of range. Please set [FWHM] \xA1\xC3 5.0"},
    {InputMode::CwlFwhm, "510", "31", "ERRSE06", "Out of range. Please set [FWHM] \xA1\xC2 30.0"},
    {InputMode::CwlFwhm, "510.2", "20", "ERRSE07",
     "The decimal place of [CWL] must be an even integer."},
    {InputMode::CwlFwhm, "510", "10.5", "ERRSE08", "[FWHM] must be a positive integer value."},
    {InputMode::CwlFwhm, "510", "30", "ERRSE09",
     "Out of range. If [FWHM] = 30.0 Please set [CWL] \xA1\xC3 520.0"},
    {InputMode::CwlFwhm, "580", "30", "ERRSE10",
     "Out of range. If [FWHM] = 30.0 Please set [CWL] \xA1\xC2 570.0"},
    {InputMode::SwLw, "-1", "520", "ERRSE11", "[SW] value is invalid."},
    {InputMode::SwLw, "500", "-1", "ERRSE12", "[LW] value is invalid."},
    {InputMode::SwLw, "480", "500", "ERRSE13",
     "Out of range. Please set ([LW]+[SW])/2 \xA1\xC3 500.0"},
    {InputMode::SwLw, "600", "620", "ERRSE14",
     "Out of range. Please set ([LW]+[SW])/2 \xA1\xC2 600.5"},
    {InputMode::SwLw, "510", "512", "ERRSE15", "Out of range. Please set ([LW]-[SW]) \xA1\xC3 5.0"},
    {InputMode::SwLw, "490", "530", "ERRSE16", "Out of range! Please set ([LW]-[SW]) \xA1\xC2 30.0"},
    {InputMode::SwLw, "500.1", "510", "ERRSE17",
     "The decimal place of ([LW]+[SW])/2 must be an even integer."},
    {InputMode::SwLw, "504.8", "515.2", "ERRSE18",
     "([LW]-[SW]) must be a positive integer value."},
    {InputMode::SwLw, "495", "525", "ERRSE19",
     "Out of range. If ([LW]-[SW]) = 30.0 Please set ([LW]+[SW])/2 \xA1\xC3 520.0"},
    {InputMode::SwLw, "565", "595", "ERRSE20",
     "Out of range. If ([LW]-[SW]) = 30.0 Please set ([LW]+[SW])/2 \xA1\xC2 570.0"},
};

// GoogleTest builds a new fixture for each test, so messages, replies and the accepted band never
// carry over from one test to the next.
class SetParameterRulesTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process. Setting it here makes "499.5" readable on a
    // machine with a decimal comma, and the destructor undoes the change of the German test.
    SetParameterRulesTest() { QLocale::setDefault(QLocale::c()); }
    ~SetParameterRulesTest() override { QLocale::setDefault(QLocale::c()); }

    bool check(InputMode mode, const QString &first, const QString &second)
    {
        return rules.CheckSetParameters(mode, first, second);
    }
    // Keeps the reply each remote check made.
    bool checkRemote(InputMode mode, const QString &first, const QString &second)
    {
        RemoteOutcome reply;
        const bool passed = rules.CheckRemoteSetParameters(mode, first, second, reply);
        // A passing check leaves the reply empty, so the list grows on failures alone.
        if (reply)
            replies.append(*reply);
        return passed;
    }
    // With no message yet this gives an empty text, so a comparison fails normally instead of
    // last() being called on an empty list.
    narrowtext::Text lastMessage() const
    {
        return services.messages.isEmpty() ? narrowtext::Text() : services.messages.last().text;
    }

    TestCalibrationTable calibration;
    testsupport::FakeMainServices services;
    // Members are built in the order they are declared, and the rules take the services and the
    // table in their constructor, so both must stay above this line.
    SetParameterRules rules{services, calibration.table};
    QList<RemoteReply> replies;
};

// The doubles are compared exactly: a band that is off by a tiny rounding remainder fails.
void expectBand(const wavelength::TargetBand &band, double cwl, double fwhm, double sw, double lw)
{
    EXPECT_EQ(band.cwl, cwl);
    EXPECT_EQ(band.fwhm, fwhm);
    EXPECT_EQ(band.sw, sw);
    EXPECT_EQ(band.lw, lw);
}

}

TEST_F(SetParameterRulesTest, EveryFailureShowsItsCodedTextInRedOnTheMessageBarOnly)
{
    for (const FailingCase &c : kEveryFailure) {
        SCOPED_TRACE(c.code);
        // The loop shares one fixture, so without clearing, the count below would include the
        // messages of earlier cases.
        services.messages.clear();
        EXPECT_FALSE(check(c.mode, c.first, c.second));
        // An ASSERT, not an EXPECT: it leaves the test before messages[0] is read from a list that
        // may be empty.
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_EQ(services.messages[0].text, narrowtext::Text(c.code) + " : " + c.text);
        EXPECT_EQ(services.messages[0].colour, statuscolor::kError);
    }
}

TEST_F(SetParameterRulesTest, EveryRemoteFailureMakesItsReplyWithCodeAndTextAndShowsTheSameMessage)
{
    for (const FailingCase &c : kEveryFailure) {
        SCOPED_TRACE(c.code);
        services.calls.clear();
        services.messages.clear();
        replies.clear();
        EXPECT_FALSE(checkRemote(c.mode, c.first, c.second));
        ASSERT_EQ(replies.size(), 1);
        const auto &reply = replies[0];
        EXPECT_EQ(reply.reply, c.mode == InputMode::SwLw ? "SETR FAIL" : "SETC FAIL");
        EXPECT_EQ(reply.errorCode, c.code);
        EXPECT_EQ(reply.errorText, c.text);
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_EQ(services.messages[0].text, narrowtext::Text(c.code) + " : " + c.text);
        EXPECT_EQ(services.messages[0].colour, statuscolor::kError);
        // The whole list is compared, so the refused move must be recorded before the message is
        // shown, and a further logged call would fail the test.
        EXPECT_EQ(services.calls, QStringList({"RecordMove", "ShowStatusMessage"}));
    }
}

TEST_F(SetParameterRulesTest, SignsTravelAsTheCodePagesTwoBytes)
{
    checkRemote(InputMode::CwlFwhm, "499.5", "20");
    checkRemote(InputMode::CwlFwhm, "601", "20");
    ASSERT_EQ(replies.size(), 2);
    const QByteArray lowerBound = replies[0].errorText;
    const QByteArray upperBound = replies[1].errorText;
    // Eight bytes are the two of the sign, a space (20) and the five characters of "500.0".
    EXPECT_EQ(lowerBound.right(8).toHex(' '), "a1 c3 20 35 30 30 2e 30");
    EXPECT_EQ(upperBound.right(8).toHex(' '), "a1 c2 20 36 30 30 2e 35");
}

TEST_F(SetParameterRulesTest, PassingChecksStoreTheBandInBothModesWithoutAnyMessage)
{
    EXPECT_TRUE(check(InputMode::CwlFwhm, "510", "20"));
    // The edges lie half the FWHM to either side of the CWL: 510 - 10 = 500 and 510 + 10 = 520.
    expectBand(rules.targetBand(), 510.0, 20.0, 500.0, 520.0);
    EXPECT_TRUE(checkRemote(InputMode::SwLw, "545.5", "560.5"));
    // The other way round, the edges give the middle, (545.5 + 560.5) / 2 = 553.0, and the width,
    // 560.5 - 545.5 = 15.0.
    expectBand(rules.targetBand(), 553.0, 15.0, 545.5, 560.5);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(replies.isEmpty());
}

TEST_F(SetParameterRulesTest, ValuesOnTheBoundsPass)
{
    const struct {
        const char *cwl;
        // The last row with the narrowest column, the first row, and both ends of the shorter
        // range that FWHM 30 allows.
        const char *fwhm;
    } onBounds[] = {{"600.5", "5"}, {"500", "10"}, {"520", "30"}, {"570", "30"}};
    for (const auto &c : onBounds) {
        SCOPED_TRACE(c.cwl);
        EXPECT_TRUE(check(InputMode::CwlFwhm, c.cwl, c.fwhm)) << lastMessage().constData();
    }
}

TEST_F(SetParameterRulesTest, AnEmptyFieldIsZeroNotAnErrorOfItsOwn)
{
    // Zero is not negative, so it gets past the "value is invalid" test and fails at the lower
    // limit, 500.0 here and 5.0 for the FWHM below.
    EXPECT_FALSE(check(InputMode::CwlFwhm, "", "20"));
    EXPECT_TRUE(lastMessage().startsWith("ERRSE03 : "));
    EXPECT_FALSE(check(InputMode::CwlFwhm, "510", ""));
    EXPECT_TRUE(lastMessage().startsWith("ERRSE05 : "));
}

TEST_F(SetParameterRulesTest, InputsAreRoundedToOneDecimalBeforeTheBandIsFormed)
{
    // 512.46 becomes 512.5, which is a table row; unrounded it would match none. 512.54 below
    // reaches the same row from above.
    EXPECT_TRUE(checkRemote(InputMode::CwlFwhm, "512.46", "20"));
    expectBand(rules.targetBand(), 512.5, 20.0, 502.5, 522.5);
    // 19.95 lies halfway; halves go to the even tenth, 20.0.
    EXPECT_TRUE(check(InputMode::CwlFwhm, "512.54", "19.95"));
    expectBand(rules.targetBand(), 512.5, 20.0, 502.5, 522.5);
}

TEST_F(SetParameterRulesTest, EdgesWhoseMiddleIsNoTableRowFailTheRowTest)
{
    // The middle is 505.05, between the rows 505.0 and 505.5. The width of 9.9 is not whole
    // either, but the row test comes first and decides the code.
    EXPECT_FALSE(check(InputMode::SwLw, "500.1", "510.0"));
    EXPECT_EQ(lastMessage(),
              "ERRSE17 : The decimal place of ([LW]+[SW])/2 must be an even integer.");
}

TEST_F(SetParameterRulesTest, LongEdgeBelowShortEdgeFailsAsTooNarrowNotAsInvalid)
{
    // Neither text is negative and the middle, 515, is in range, so the first test to fail is the
    // one on the width: 510 - 520 = -10, below 5.0.
    EXPECT_FALSE(check(InputMode::SwLw, "520", "510"));
    EXPECT_EQ(lastMessage(), "ERRSE15 : Out of range. Please set ([LW]-[SW]) \xA1\xC3 5.0");
}

TEST_F(SetParameterRulesTest, AWholeFwhmThatIsNoColumnFailsTheUpperLimitAtZero)
{
    // 12 is whole and lies between 5 and 30, so it passes the tests on the FWHM alone. With no
    // column for it the upper CWL limit is 0.0, and 510 exceeds that.
    EXPECT_FALSE(check(InputMode::CwlFwhm, "510", "12"));
    EXPECT_EQ(lastMessage(),
              "ERRSE10 : Out of range. If [FWHM] = 12.0 Please set [CWL] \xA1\xC2 0.0");
}

TEST_F(SetParameterRulesTest, WithoutALoadedTableEveryLimitIsZero)
{
    // The table was built with this flag set; clearing it afterwards still takes effect, with the
    // rows left in place.
    calibration.flags.calibrationValid = false;
    EXPECT_FALSE(check(InputMode::CwlFwhm, "510", "20"));
    EXPECT_EQ(lastMessage(), "ERRSE04 : Out of range. Please set [CWL] \xA1\xC2 0.0");
    // Zero satisfies limits that are all zero, so this pair gets as far as the row test, where no
    // row is found.
    EXPECT_FALSE(check(InputMode::CwlFwhm, "0", "0"));
    EXPECT_EQ(lastMessage(), "ERRSE07 : The decimal place of [CWL] must be an even integer.");
}

TEST_F(SetParameterRulesTest, OnlyTheFirstFailingTestIsReported)
{
    EXPECT_FALSE(check(InputMode::CwlFwhm, "-1", "-1"));
    EXPECT_EQ(lastMessage(), "ERRSE01 : [CWL] value is invalid.");
    EXPECT_EQ(services.messages.size(), 1);
}

TEST_F(SetParameterRulesTest, AFailingCheckKeepsTheAcceptedBand)
{
    // An ASSERT, because the final comparison means nothing unless this band was accepted first.
    ASSERT_TRUE(check(InputMode::CwlFwhm, "510", "20"));
    // Refused because FWHM 30 starts at CWL 520. The next line is refused in the other mode, so
    // neither entry point may overwrite the stored band.
    EXPECT_FALSE(check(InputMode::CwlFwhm, "510", "30"));
    EXPECT_FALSE(checkRemote(InputMode::SwLw, "500.1", "510"));
    expectBand(rules.targetBand(), 510.0, 20.0, 500.0, 520.0);
}

TEST_F(SetParameterRulesTest, TheUsersLocaleReadsAndWritesTheNumbers)
{
    // German uses a decimal comma, which must work in the field and also appear in the limit
    // written into the message, "500,0".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(check(InputMode::CwlFwhm, "512,5", "20"));
    expectBand(rules.targetBand(), 512.5, 20.0, 502.5, 522.5);
    EXPECT_FALSE(check(InputMode::CwlFwhm, "499,5", "20"));
    EXPECT_EQ(lastMessage(), "ERRSE03 : Out of range. Please set [CWL] \xA1\xC3 500,0");
}

// Whatever arrives in a field, the answer is a coded failure or a band the table holds.
TEST_F(SetParameterRulesTest, HostileTextGivesACodedFailureOrABandInTheTable)
{
    const QString hostile[] = {
        "", "-1", "1e308", "-1e308", "1e400", "nan", "NaN", "inf", "-inf", "510,0", "510.0.0",
        " 510 ", "0x1FE", QString(10000, u'9'), QString(10000, u'x'), QStringLiteral("５１０"),
        QStringLiteral("\u2212" "1"), QString(QChar(0xFFFD)), QStringLiteral("510\u00A0"),
    };
    // Each text meets every other in both modes, 19 * 19 * 2 = 722 checks. Which of them pass is
    // left open; the branches below state what must hold in either case.
    for (const InputMode mode : {InputMode::CwlFwhm, InputMode::SwLw}) {
        for (const QString &first : hostile) {
            for (const QString &second : hostile) {
                services.messages.clear();
                const bool passed = checkRemote(mode, first, second);
                if (passed) {
                    const auto &band = rules.targetBand();
                    EXPECT_TRUE(calibration.table.CalHasCwl(band.cwl));
                    // Having the row is not enough: at FWHM 30, for instance, a CWL of 580 has a
                    // row but lies above the column's limit of 570.
                    EXPECT_GE(calibration.table.CalMaxCwlForFwhm(band.fwhm), band.cwl);
                    EXPECT_TRUE(services.messages.isEmpty());
                } else {
                    ASSERT_EQ(services.messages.size(), 1);
                    EXPECT_TRUE(lastMessage().startsWith("ERRSE")) << lastMessage().constData();
                }
            }
        }
    }
}

TEST_F(SetParameterRulesTest, NumbersThatAreNotFiniteCountAsZero)
{
    // "1e400" is too large for a double. "-inf" counts as zero too, so it fails at the lower limit
    // with ERRSE03 and not as a negative value with ERRSE01.
    for (const char *text : {"nan", "inf", "-inf", "1e400"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(check(InputMode::CwlFwhm, text, "20"));
        EXPECT_EQ(lastMessage(), "ERRSE03 : Out of range. Please set [CWL] \xA1\xC3 500.0");
    }
    // 1e308 still fits a double, so it keeps its size and fails at the upper limit, although ten
    // times that value would no longer fit.
    EXPECT_FALSE(check(InputMode::CwlFwhm, "1e308", "20"));
    EXPECT_TRUE(lastMessage().startsWith("ERRSE04 : "));
}
