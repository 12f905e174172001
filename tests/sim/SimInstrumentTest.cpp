/*
 * Exercises the simulator's option parser, command handling and motor model directly, with no
 * process, port or real waiting. Options come from argument lists put through the parser, and an
 * instrument built from them takes one line at a time without its carriage return. It answers with
 * the reply text and the time the motion would take, so durations are compared as values. The
 * motor model is asked for a band's three positions and gives none when the band cannot be
 * reached.
 */
#include "sim/Instrument.h"
#include "sim/MotorModel.h"
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The parser expects an argument list in the manner of main, so the program's name goes in front.
// A parse that does not end in Run fails the test but still returns the options.
sim::Options optionsFrom(std::vector<const char *> arguments)
{
    arguments.insert(arguments.begin(), "zevurer-oviv-sim");
    const sim::ParseResult parsed = sim::parseOptions(static_cast<int>(arguments.size()), arguments.data());
    EXPECT_EQ(parsed.outcome, sim::ParseOutcome::Run) << parsed.error;
    return parsed.options;
}

}

TEST(SimInstrument, AnswersTheCommandSetAndRefusesOtherForms)
{
    const sim::Options options = optionsFrom({"--positions", "120,245,330"});
    sim::Instrument instrument(options);
    // The order matters, since one instrument answers the whole list: GO leaves the motors at 0
    // 6000 17, and HOME must bring them back for the second POS 3 to read zeros. The ERR entries
    // cover an unknown slot, missing or surplus arguments, a position above 6000 and lower case.
    const std::pair<const char *, const char *> exchanges[] = {
        {"?", "Razir FM Ver1.0"},
        {"POS 3", "POS 3 120 245 330"},
        {"INFO 0", "INFO 0 F410"},
        {"INFO 1", "INFO 1 VD2401150007"},
        {"INFO 2", "INFO 2 400.0-700.0"},
        {"INFO 3", "INFO 3 FW1.0"},
        {"INFO 4", "INFO 4 0"},
        {"BKEN 0", "BKEN 0"},
        {"BKEN 1", "BKEN 1"},
        {"GO 3 0 6000 17", "GO 3 0 6000 17"},
        {"HOME 3", "G"},
        {"POS 3", "POS 3 0 0 0"},
        {"INFO 5", "ERR"},
        {"INFO", "ERR"},
        {"GO 3 1 2", "ERR"},
        {"GO 3 1 2 6001", "ERR"},
        {"GO 2 1 2 3", "ERR"},
        {"HOME 1", "ERR"},
        {"BKEN 2", "ERR"},
        {"? 3", "ERR"},
        {"pos 3", "ERR"},
    };
    for (const auto &[line, reply] : exchanges)
        EXPECT_EQ(instrument.handle(line).reply, reply) << line;
}

TEST(SimInstrument, MotionTimeGrowsWithTheLongestMove)
{
    const sim::Options options = optionsFrom({"--step-us", "100", "--home-ms", "250"});
    sim::Instrument instrument(options);
    EXPECT_EQ(instrument.handle("GO 3 100 0 0").busy, 10ms);
    // The motors move together, so the longest move sets the time. From 100 0 0 they go 0, 3000
    // and 50 steps, and 3000 steps of 100 us make 300 ms. Repeating the same command moves nothing
    // and takes no time.
    EXPECT_EQ(instrument.handle("GO 3 100 3000 50").busy, 300ms);
    EXPECT_EQ(instrument.handle("GO 3 100 3000 50").busy, 0ms);
    EXPECT_EQ(instrument.handle("HOME 3").busy, 250ms);
    EXPECT_EQ(instrument.handle("POS 3").busy, 0ms);
}

TEST(SimInstrument, AnswerOptionReplacesTheReplyButTheCommandStillActs)
{
    // The text before the first equals sign picks the command and the rest is its reply. This
    // reply is one number short, yet the motors must still go to 7 8 9.
    const sim::Options options = optionsFrom({"--answer", "GO=GO 3 1 2", "--bken-stuck", "0"});
    sim::Instrument instrument(options);
    EXPECT_EQ(instrument.handle("GO 3 7 8 9").reply, "GO 3 1 2");
    EXPECT_EQ(instrument.positions(), (std::array<int, 3>{7, 8, 9}));
    EXPECT_EQ(instrument.handle("BKEN 1").reply, "BKEN 0");
    EXPECT_FALSE(instrument.bken());
}

TEST(SimInstrument, HandMoveSetsAllThreePositionsAndOtherLinesChangeNothing)
{
    const sim::Options options = optionsFrom({"--positions", "120,245,330"});
    sim::Instrument instrument(options);
    const char *refused[] = {"",           "HAND",        "HAND 1 2",    "HAND 1 2 3 4", "HAND 1 2 6001",
                             "HAND -1 2 3", "HAND 1 2 3x", "HAND 1,2,3", "hand 1 2 3",   "GO 3 1 2 3",
                             "POS 3"};
    for (const char *line : refused) {
        EXPECT_FALSE(instrument.moveByHand(line)) << line;
        // Checked after each line, so that a line refused at its third number, such as "HAND 1 2
        // 6001", cannot have set the first two.
        EXPECT_EQ(instrument.positions(), (std::array<int, 3>{120, 245, 330})) << line;
    }
    EXPECT_TRUE(instrument.moveByHand("HAND 0 6000 17"));
    EXPECT_EQ(instrument.positions(), (std::array<int, 3>{0, 6000, 17}));
    // Leading blanks, tabs, runs of spaces and a trailing carriage return are accepted between and
    // around the fields.
    EXPECT_TRUE(instrument.moveByHand(" HAND\t1200  3400 2100\r"));
    EXPECT_EQ(instrument.handle("POS 3").reply, "POS 3 1200 3400 2100");
}

TEST(SimInstrument, GoAfterAHandMoveTakesItsMotionTimeFromWhereTheHandLeftTheMotors)
{
    const sim::Options options = optionsFrom({"--step-us", "100"});
    sim::Instrument instrument(options);
    ASSERT_TRUE(instrument.moveByHand("HAND 3000 0 6000"));
    // From 3000 0 6000 the moves are 100, 0 and 50 steps, so 100 steps of 100 us give 10 ms.
    // Counted from 0 0 0 the same command would take 595 ms.
    const sim::Reaction go = instrument.handle("GO 3 3100 0 5950");
    EXPECT_EQ(go.reply, "GO 3 3100 0 5950");
    EXPECT_EQ(go.busy, 10ms);
    EXPECT_EQ(instrument.positions(), (std::array<int, 3>{3100, 0, 5950}));
}

TEST(SimOptions, TextsTakeEscapesAndBadValuesAreRefused)
{
    // The length of 6 is given because the expected text holds a zero byte, at which a plain
    // string literal would end. An \x escape takes two hex digits in either case.
    EXPECT_EQ(sim::unescape("a\\x00\\xFf\\r\\n\\\\"), std::string("a\0\xff\r\n\\", 6));
    EXPECT_EQ(sim::unescape("\\x4"), std::nullopt);
    EXPECT_EQ(sim::unescape("\\q"), std::nullopt);
    EXPECT_EQ(sim::unescape("end\\"), std::nullopt);

    const std::vector<std::vector<const char *>> refused = {
        {"--positions", "1,2"}, {"--positions", "1,2,6001"}, {"--home-ms", "-1"}, {"--silent-from", "0"},
        {"--bken-stuck", "2"},  {"--answer", "=x"},          {"--port", "a/b"},   {"--calibration-date", "2024"},
        {"--noise", "\\xZZ"},   {"--frobnicate"},            {"--home-ms"},
    };
    for (auto arguments : refused) {
        arguments.insert(arguments.begin(), "zevurer-oviv-sim");
        EXPECT_EQ(sim::parseOptions(static_cast<int>(arguments.size()), arguments.data()).outcome,
                  sim::ParseOutcome::Error)
            << arguments[1];
    }
}

TEST(SimOptions, NoiseLengthGivesEveryByteButTheCarriageReturn)
{
    const sim::Options options = optionsFrom({"--noise-length", "600"});
    // Without the carriage return 255 byte values remain, so 600 bytes can only be filled by
    // repeating them. A carriage return would end the line in the middle of the noise.
    ASSERT_EQ(options.noise.size(), 600u);
    EXPECT_EQ(options.noise.find('\r'), std::string::npos);
    EXPECT_EQ(options.noise.front(), '\0');
    EXPECT_NE(options.noise.find('\xff'), std::string::npos);
}

TEST(SimMotorModel, WideBandsCannotReachTheEndsOfTheRange)
{
    const auto range = sim::parseRange("400.0-700.0");
    ASSERT_TRUE(range);
    const sim::MotorModel model(*range);
    EXPECT_TRUE(model.positionsFor(400.0, 10.0));
    // Half the width lies on each side of the centre: 10 wide at 400 starts at 395, while 20 wide
    // would start at 390 and is out of reach. At 550 even 50 wide stays within 525 to 575.
    EXPECT_FALSE(model.positionsFor(400.0, 20.0));
    EXPECT_TRUE(model.positionsFor(700.0, 10.0));
    EXPECT_FALSE(model.positionsFor(700.0, 50.0));
    EXPECT_TRUE(model.positionsFor(550.0, 50.0));
}

TEST(SimMotorModel, EdgesFurtherToTheRedNeedLessTilt)
{
    const sim::MotorModel model(*sim::parseRange("400.0-700.0"));
    // One above the highest position, so the first band passes the less-than check with whatever
    // legal positions it has.
    std::array<int, 3> previous{6001, 6001, 6001};
    // The steps of 10 are exact in a double, so 680 is included and 27 bands are tried. With a
    // width of 30 their edges stay between 405 and 695.
    for (double cwl = 420.0; cwl <= 680.0; cwl += 10.0) {
        const auto positions = model.positionsFor(cwl, 30.0);
        ASSERT_TRUE(positions) << cwl;
        for (std::size_t motor = 0; motor < 3; ++motor) {
            EXPECT_GE((*positions)[motor], 0);
            EXPECT_LT((*positions)[motor], previous[motor]) << cwl;
        }
        previous = *positions;
    }
}

TEST(SimMotorModel, RangeTextIsElevenCharacters)
{
    EXPECT_TRUE(sim::parseRange("400.0-700.0"));
    // The refused texts are one character too long, one too short, reversed, and spoiled by a
    // letter.
    EXPECT_FALSE(sim::parseRange("400.0-700.00"));
    EXPECT_FALSE(sim::parseRange("400.0-70.0"));
    EXPECT_FALSE(sim::parseRange("700.0-400.0"));
    EXPECT_FALSE(sim::parseRange("4x0.0-700.0"));
}
