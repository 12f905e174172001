/*
 * Checks how the five texts of a scan request become rounded scan parameters or a coded failure,
 * against the loaded test table. The cases run through evaluateScanInputs directly, and through
 * the operator's and the remote client's checks, which also show the failure or fill in a reply.
 * The order of the tests matters as much as their limits, since only the first failure is
 * reported. Number texts depend on the default locale, so it is set before each test and given
 * back after it.
 */
#include "common/StatusColors.h"
#include "scan/ScanConstants.h"
#include "scan/ScanParameterRules.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"

#include <QLocale>
#include <gtest/gtest.h>

using narrowtext::Text;
using scantest::LoadedTable;
using testsupport::FakeMainServices;

namespace {

const Text kGe = narrowtext::kGreaterOrEqual;
const Text kLe = narrowtext::kLessOrEqual;

// The text is kept without its code, since a remote reply carries the two apart; a shown message
// joins them with " : ".
struct RuleCase {
    ScanInputTexts inputs;
    const char *code;
    Text text;
};

// One case per code, each otherwise valid: 510 → 520 nm at FWHM 20, step 1, dwell 0.5 s.
const std::vector<RuleCase> &everyCode()
{
    // The last four cases lie inside the table's 500.0 to 600.5 but outside the 510.0 to 590.0 of
    // FWHM 20. Going up, START is held to the lower limit (505, ERRSC19) and END to the upper
    // (595, ERRSC20); going down, START is held to the upper (ERRSC21) and END to the lower
    // (ERRSC22).
    static const std::vector<RuleCase> cases = {
        {{"-1", "520", "20", "1", "0.5"}, "ERRSC01", "[START] value is invalid."},
        {{"510", "-1", "20", "1", "0.5"}, "ERRSC02", "[END] value is invalid."},
        {{"510", "520", "-1", "1", "0.5"}, "ERRSC03", "[FWHM] value is invalid."},
        {{"510", "520", "20", "-1", "0.5"}, "ERRSC04", "[STEP] value is invalid."},
        {{"510", "520", "20", "1", "-1"}, "ERRSC05", "[TimeDelay] value is invalid."},
        {{"400", "520", "20", "1", "0.5"}, "ERRSC06", "Out of range. Please set [START] " + kGe + " 500.0"},
        {{"700", "520", "20", "1", "0.5"}, "ERRSC07", "Out of range. Please set [START] " + kLe + " 600.5"},
        {{"510", "499.5", "20", "1", "0.5"}, "ERRSC08", "Out of range. Please set [END] " + kGe + " 500.0"},
        {{"510", "601", "20", "1", "0.5"}, "ERRSC09", "Out of range. Please set [END] " + kLe + " 600.5"},
        {{"510", "520", "2", "1", "0.5"}, "ERRSC10", "Out of range. Please set [FWHM] " + kGe + " 5.0"},
        {{"510", "520", "30", "1", "0.5"}, "ERRSC11", "Out of range. Please set [FWHM] " + kLe + " 20.0"},
        {{"510", "520", "20", "0.2", "0.5"}, "ERRSC12", "Out of range. Please set [STEP] " + kGe + " 0.5"},
        {{"510", "520", "20", "0.7", "0.5"}, "ERRSC13", "The decimal place of [STEP] must be an even integer."},
        {{"510", "520", "20", "1", "0.04"}, "ERRSC14", "Out of range. Please set [TimeDelay] " + kGe + " 0.1"},
        {{"510", "520", "20", "1", "600.06"}, "ERRSC15", "Out of range. Please set [TimeDelay] " + kLe + " 600.0"},
        {{"510.3", "520", "20", "1", "0.5"}, "ERRSC16", "The decimal place of [START] must be an even integer."},
        {{"510", "520.3", "20", "1", "0.5"}, "ERRSC17", "The decimal place of [END] must be an even integer."},
        {{"510", "520", "5.5", "1", "0.5"}, "ERRSC18", "[FWHM] must be a positive integer value."},
        {{"505", "520", "20", "1", "0.5"}, "ERRSC19", "Out of range. Please set [START] " + kGe + " 510.0"},
        {{"510", "595", "20", "1", "0.5"}, "ERRSC20", "Out of range. Please set [END] " + kLe + " 590.0"},
        {{"595", "520", "20", "1", "0.5"}, "ERRSC21", "Out of range. Please set [START] " + kLe + " 590.0"},
        {{"520", "505", "20", "1", "0.5"}, "ERRSC22", "Out of range. Please set [END] " + kGe + " 510.0"},
    };
    return cases;
}

class ScanParameterRulesTest : public ::testing::Test {
protected:
    // The cases are written with a decimal point, which a comma locale would not read as meant.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    CodedFailure failureOf(const ScanInputTexts &inputs) const
    {
        const ScanCheckResult result = evaluateScanInputs(inputs, *loaded.table);
        // An input that wrongly passes comes back with the code "passed", so the comparison fails
        // with a readable reason.
        return result.passed ? CodedFailure{"passed", ""} : result.failure;
    }

    ScanParameters accepted(const ScanInputTexts &inputs) const
    {
        const ScanCheckResult result = evaluateScanInputs(inputs, *loaded.table);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(result.passed) << result.failure.message().constData();
        return result.passed ? result.value : ScanParameters{};
    }

    // GoogleTest makes a new fixture for each test, so a test may cut or invalidate this table
    // without touching the others.
    LoadedTable loaded;
};

}

TEST_F(ScanParameterRulesTest, EachCodeHasItsTextAndSign)
{
    for (const RuleCase &c : everyCode()) {
        const CodedFailure failure = failureOf(c.inputs);
        EXPECT_EQ(failure.code, Text(c.code)) << c.code;
        EXPECT_EQ(failure.text, c.text) << c.code;
        EXPECT_EQ(failure.message(), Text(c.code) + " : " + c.text) << c.code;
    }
}

TEST_F(ScanParameterRulesTest, OperatorCheckShowsTheCodedMessageInRedAndKeepsTheLastScan)
{
    // Distinct, recognisable values: a check that stored its result before it failed would
    // overwrite them.
    const ScanParameters before{1, 2, 3, 4, 5, 6, 7};
    for (const RuleCase &c : everyCode()) {
        // Fresh for each case, so that the single message counted below belongs to this case.
        FakeMainServices services;
        ScanParameters parameters = before;
        EXPECT_FALSE(CheckScanParameters(services, *loaded.table, c.inputs, parameters)) << c.code;
        ASSERT_EQ(services.messages.size(), 1) << c.code;
        EXPECT_EQ(services.messages[0].text, Text(c.code) + " : " + c.text);
        EXPECT_EQ(services.messages[0].colour, statuscolor::kError);
        EXPECT_EQ(parameters.start, before.start);
        EXPECT_EQ(parameters.MaxCwlForFwhm, before.MaxCwlForFwhm);
    }
}

TEST_F(ScanParameterRulesTest, RemoteCheckMakesTheFailureReplyWithCodePageSignsAndShowsIt)
{
    for (const RuleCase &c : everyCode()) {
        FakeMainServices services;
        ScanParameters parameters;
        RemoteOutcome reply;
        EXPECT_FALSE(CheckRemoteScanParameters(services, *loaded.table, c.inputs, parameters, reply)) << c.code;
        EXPECT_EQ(reply, (RemoteReply{"SCAN FAIL", c.code, c.text})) << c.code;
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_EQ(services.messages[0].text, Text(c.code) + " : " + c.text);
        EXPECT_EQ(services.messages[0].colour, statuscolor::kError);
    }
    FakeMainServices services;
    ScanParameters parameters;
    RemoteOutcome reply;
    CheckRemoteScanParameters(services, *loaded.table, {"400", "520", "20", "1", "0.5"}, parameters, reply);
    ASSERT_TRUE(reply);
    // Pins the sign to its two code page bytes, A1 C3. Comparing as hex makes a mismatch legible,
    // and the space after \xC3 ends the escape, which would otherwise take in the digits that
    // follow.
    EXPECT_EQ(reply->errorText.toHex(' '), Text("Out of range. Please set [START] \xA1\xC3 500.0").toHex(' '));
}

TEST_F(ScanParameterRulesTest, PassingCheckStoresTheRoundedScanWithTheRangeOfItsFwhm)
{
    FakeMainServices services;
    ScanParameters parameters;
    // Inputs are rounded to tenths before they are tested: 563.46 becomes 563.5, which is on the
    // 0.5 grid although the typed value is not; 520.04 becomes 520.0 and 0.54 becomes 0.5. The
    // scan runs downwards, which is allowed.
    ASSERT_TRUE(CheckScanParameters(services, *loaded.table, {"563.46", "520.04", "20", "1.0", "0.54"}, parameters));
    EXPECT_EQ(parameters.start, 563.5);
    EXPECT_EQ(parameters.end, 520.0);
    EXPECT_EQ(parameters.fwhm, 20.0);
    EXPECT_EQ(parameters.step, 1.0);
    EXPECT_EQ(parameters.timeDelay, 0.5);
    EXPECT_EQ(parameters.MinCwlForFwhm, 510.0);
    EXPECT_EQ(parameters.MaxCwlForFwhm, 590.0);
    EXPECT_TRUE(services.messages.empty());

    FakeMainServices remote;
    RemoteOutcome reply;
    EXPECT_TRUE(CheckRemoteScanParameters(remote, *loaded.table, {"510", "520", "20", "1", "0.5"}, parameters, reply));
    // The outcome stays empty on a pass, so a caller can tell from it that there is no failure to
    // send.
    EXPECT_FALSE(reply);
    EXPECT_TRUE(remote.messages.empty());
}

TEST_F(ScanParameterRulesTest, DwellBoundsAreInclusiveAfterRounding)
{
    // 600.04 rounds to 600.0 and passes, while 600.06 rounds to 600.1 and fails. At the lower end
    // 0.04 rounds to 0.0, below the limit of 0.1.
    EXPECT_EQ(accepted({"510", "520", "20", "1", "600.04"}).timeDelay, 600.0);
    EXPECT_EQ(accepted({"510", "520", "20", "1", "600.0"}).timeDelay, 600.0);
    EXPECT_EQ(accepted({"510", "520", "20", "1", "0.1"}).timeDelay, 0.1);
    EXPECT_EQ(failureOf({"510", "520", "20", "1", "600.06"}).code, Text("ERRSC15"));
    EXPECT_EQ(failureOf({"510", "520", "20", "1", "0.04"}).code, Text("ERRSC14"));
}

TEST_F(ScanParameterRulesTest, TextThatIsNoNumberCountsAsZero)
{
    // Zero is not negative, so each of these gets past the sign tests and fails at the lower limit
    // of its field. "inf" is the telling one: kept as infinity it would exceed the upper limit and
    // give ERRSC07.
    struct Case { ScanInputTexts inputs; const char *code; };
    const Case cases[] = {
        {{"", "520", "20", "1", "0.5"}, "ERRSC06"},
        {{"abc", "520", "20", "1", "0.5"}, "ERRSC06"},
        {{"nan", "520", "20", "1", "0.5"}, "ERRSC06"},
        {{"inf", "520", "20", "1", "0.5"}, "ERRSC06"},
        {{"510", "520", "20", "1", ""}, "ERRSC14"},
        {{"510", "520", "", "1", "0.5"}, "ERRSC10"},
        {{"510", "520", "20", "", "0.5"}, "ERRSC12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.inputs).code, Text(c.code)) << c.inputs.start.toStdString() << " " << c.code;
}

TEST_F(ScanParameterRulesTest, OnlyTheFirstFailingTestIsReported)
{
    struct Case { ScanInputTexts inputs; const char *code; };
    // Each input breaks several rules or is extreme. The signs of all fields come before any
    // range, so the END of -1 wins over the START of 700; ranges come before the step grid, so a
    // step of 0.3 gives ERRSC12 and not ERRSC13.
    const Case cases[] = {
        {{"-1", "520", "20", "1", "-1"}, "ERRSC01"},
        {{"700", "-1", "20", "1", "0.5"}, "ERRSC02"},
        {{"510", "520", "20", "0.3", "0.5"}, "ERRSC12"},   // also off the step grid
        {{"510.3", "520.3", "5.5", "1", "0.5"}, "ERRSC16"},
        {{"1e300", "520", "20", "1", "0.5"}, "ERRSC07"},
        {{"510", "520", "20", "1e308", "0.5"}, "ERRSC13"}, // no whole number of tenths is that large
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.inputs).code, Text(c.code)) << c.code;
}

TEST_F(ScanParameterRulesTest, DirectionDecidesWhichEndsMeetTheRangeOfTheFwhm)
{
    // 505 is below the 510.0 of FWHM 20 but passes, because with equal ends the scan has no
    // direction and that range is not applied. The next line shows that both limits are themselves
    // allowed.
    EXPECT_EQ(accepted({"505", "505", "20", "1", "0.5"}).start, 505.0);
    EXPECT_EQ(accepted({"590", "510", "20", "1", "0.5"}).end, 510.0);

    // FWHM 7 lies inside 5 to 20 but is no column: its range is 0.0 to 0.0.
    const CodedFailure up = failureOf({"510", "520", "7", "1", "0.5"});
    // Going up, START 510 is not below 0.0, so the first to fail is END 520, above the upper
    // limit. Going down, START 520 is itself above it.
    EXPECT_EQ(up.code, Text("ERRSC20"));
    EXPECT_EQ(up.text, "Out of range. Please set [END] " + kLe + " 0.0");
    const CodedFailure down = failureOf({"520", "510", "7", "1", "0.5"});
    EXPECT_EQ(down.code, Text("ERRSC21"));
    EXPECT_EQ(down.text, "Out of range. Please set [START] " + kLe + " 0.0");
}

TEST_F(ScanParameterRulesTest, TableWithoutStepFailsTheStepTestInsteadOfDividingByZero)
{
    const Text noStep = scantext::kNoTableStep;
    // One row has no neighbour to take a step from. START and END of 500 and FWHM 5 still fit that
    // row, and a step of 0 is not refused as too small, so the check does reach the grid test that
    // would divide by the table step.
    loaded.truncateRows(1);
    const CodedFailure oneRow = failureOf({"500", "500", "5", "0", "1"});
    EXPECT_EQ(oneRow.code, Text("ERRSC13"));
    EXPECT_EQ(oneRow.text, noStep);

    // Without a valid calibration the limits are 0.0, so only zeros get as far as the step test;
    // the ordinary input below already fails on START, as 510 is above 0.0.
    loaded.flags.calibrationValid = false;
    const CodedFailure noTable = failureOf({"0", "0", "0", "0", "1"});
    EXPECT_EQ(noTable.code, Text("ERRSC13"));
    EXPECT_EQ(noTable.text, noStep);
    EXPECT_EQ(failureOf({"510", "520", "20", "1", "0.5"}).text, "Out of range. Please set [START] " + kLe + " 0.0");
}

TEST_F(ScanParameterRulesTest, InputsAndBoundsFollowTheUserDecimalSeparator)
{
    // The German locale writes a decimal comma, so "563,46" must be read as 563.46 and not as text
    // that counts as zero.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(accepted({"563,46", "520", "20", "1", "0,5"}).start, 563.5);
    EXPECT_EQ(failureOf({"400", "520", "20", "1", "0,5"}).text, "Out of range. Please set [START] " + kGe + " 500,0");
    // The table's limits are written in the user's locale, as "500,0" above, but the dwell limit
    // keeps its point in every locale.
    EXPECT_EQ(failureOf({"510", "520", "20", "1", "0,04"}).text,
              "Out of range. Please set [TimeDelay] " + kGe + " 0.1");
}
