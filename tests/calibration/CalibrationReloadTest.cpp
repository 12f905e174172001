#include "calibration/CalibrationFileParser.h"
#include "tests/calibration/CalibrationFileBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace calibrationtest;

namespace {

// Everything a reader of the live table can see, copied out value by value, doubles as bits.
struct SeenTable {
    std::vector<std::uint64_t> values;
};

void see(SeenTable &seen, double value)
{
    seen.values.push_back(std::bit_cast<std::uint64_t>(value));
}

SeenTable seen(const CalibrationTable &table)
{
    SeenTable seen;
    seen.values.push_back(std::uint64_t(table.rowCount()));
    seen.values.push_back(std::uint64_t(table.columnCount()));
    for (double value : {table.CalMinCwl(), table.CalMaxCwl(), table.CalMinFwhm(), table.CalMaxFwhm(), table.CalCwlStep()})
        see(seen, value);
    for (int row = 0; row < table.rowCount(); ++row)
        see(seen, table.rowCwl(row));
    for (int column = 0; column < table.columnCount(); ++column)
        see(seen, table.columnFwhm(column));
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const CalibrationCell &cell = table.cell(row, column);
            see(seen, cell.cwl);
            see(seen, cell.fwhm);
            seen.values.push_back(std::uint64_t(cell.valid));
            for (std::int32_t position : {cell.position1, cell.position2, cell.position3})
                seen.values.push_back(std::uint32_t(position));
        }
    }
    return seen;
}

// Empty when the two are the same to the bit, else where they first part.
std::string firstDifference(const SeenTable &seen, const SeenTable &expected)
{
    if (seen.values == expected.values)
        return {};
    std::size_t at = 0;
    while (at < seen.values.size() && at < expected.values.size() && seen.values[at] == expected.values[at])
        ++at;
    std::ostringstream where;
    where << "value " << at << " of " << expected.values.size() << " (read " << seen.values.size() << ")";
    return where.str();
}

struct ParseWhileReading {
    calibration::ParsedCalibration parsed;
    int reads = 0;
    std::string firstWrongRead;
};

// Parses the bytes on a thread of its own, as a load does, while this thread keeps reading
// the live table; every read must see the expected table whole. Nothing is swapped here.
ParseWhileReading parseWhileReading(const QByteArray &bytes, const CalibrationTable &table, const SeenTable &expected)
{
    ParseWhileReading run;
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    std::thread parser([&] {
        started = true;
        run.parsed = calibration::parseCalibrationBytes(bytes, u"F123", u"SN2401000007");
        finished = true;
    });
    while (!started)
        std::this_thread::yield();
    do {
        const std::string difference = firstDifference(seen(table), expected);
        if (!difference.empty() && run.firstWrongRead.empty())
            run.firstWrongRead = "read " + std::to_string(run.reads) + ": " + difference;
        ++run.reads;
    } while (!finished);
    parser.join();
    return run;
}

class CalibrationReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(kLoadedFile, table).ok);
        loaded = seen(table);
        ASSERT_EQ(table.rowCount(), 1000);
        ASSERT_EQ(table.rowCwl(999), 599.9);
        ASSERT_EQ(table.cell(999, 19).position1, 1000);
    }

    static calibration::CalibrationLoadResult load(const QByteArray &bytes, CalibrationTable &into)
    {
        return calibration::loadCalibrationBytes(bytes, u"F123", u"SN2401000007", into);
    }

    const QByteArray kLoadedFile = joined(wellFormedLines(1000, 20));
    CalibrationFlags flags{true, true};
    CalibrationTable table{flags};
    SeenTable loaded;
};

// The damaged file is as large as the loaded one, with other wavelengths everywhere, and
// fails at its very last cell: a parser writing into the live table would show its rows to
// the readers while it ran and leave no table, or half of each, once it failed.
TEST_F(CalibrationReloadTest, ADamagedFileReadWhileATableIsLoadedLeavesThatTableWholeForEveryReader)
{
    QList<QByteArray> lines = wellFormedLines(1000, 20, 650.0);
    setField(lines, 1006, 22, "1:2");
    const QByteArray damaged = joined(lines);

    const ParseWhileReading run = parseWhileReading(damaged, table, loaded);
    EXPECT_EQ(run.firstWrongRead, "") << "after " << run.reads << " reads";
    EXPECT_FALSE(run.parsed.result.ok);
    EXPECT_FALSE(run.parsed.table);
    EXPECT_EQ(calibration::loadFailureMessage(run.parsed.result).toStdString(),
              "ERRDV19 : Calibration data file might be problem. (1000/20)");

    const std::shared_ptr<const CalibrationTableData> before = table.data();
    EXPECT_FALSE(load(damaged, table).ok);
    EXPECT_EQ(table.data(), before);
    EXPECT_EQ(firstDifference(seen(table), loaded), "");
}

TEST_F(CalibrationReloadTest, AGoodFileReplacingALoadedOneGivesExactlyTheNewTable)
{
    const std::shared_ptr<const CalibrationTableData> heldByAReader = table.data();
    const QByteArray next = joined(wellFormedLines(300, 5, 650.0));

    ParseWhileReading run = parseWhileReading(next, table, loaded);
    EXPECT_EQ(run.firstWrongRead, "") << "after " << run.reads << " reads";
    ASSERT_TRUE(run.parsed.result.ok);
    table.replace(std::move(run.parsed.table));

    CalibrationTable alone(flags);
    ASSERT_TRUE(load(next, alone).ok);
    EXPECT_EQ(firstDifference(seen(table), seen(alone)), "");
    EXPECT_EQ(table.rowCount(), 300);
    EXPECT_EQ(table.columnCount(), 5);
    EXPECT_EQ(table.CalMinCwl(), 650.0);
    EXPECT_EQ(table.CalMaxCwl(), 679.9);
    EXPECT_EQ(table.cell(299, 4).position1, 300);
    EXPECT_EQ(table.cellAt(500.0, 10.0), nullptr) << "nothing of the old table is left";

    CalibrationTable asHeld(flags);
    asHeld.replace(heldByAReader);
    EXPECT_EQ(firstDifference(seen(asHeld), loaded), "") << "a reader holding the old block keeps it whole";
}

}
