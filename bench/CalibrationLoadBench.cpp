// Loading a full calibration table (1000 rows by 20 columns): from the kept file on disk, as
// a connection does, and from bytes already in memory, to tell reading from parsing.
#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationFileParser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr char kModel[] = "F123";
constexpr char kSerial[] = "SN2401000007";

// Builds the text of a table of the largest size: the heading lines, the column numbers, then one
// line for each wavelength, with CRLF line ends. Both benchmarks use it, so their times compare
// the same bytes.
QByteArray fullTableFile()
{
    const int rows = CalibrationTable::kMaxRows;
    const int columns = CalibrationTable::kMaxColumns;
    QByteArray text = QByteArray("Model,") + kModel + "\r\nSerial,No," + kSerial + "\r\nMade,2024-01-05\r\n";
    text += "COLUMN," + QByteArray::number(columns) + "\r\nROW," + QByteArray::number(rows) + "\r\nCWL,FWHM";
    for (int c = 1; c <= columns; ++c)
        text += "," + QByteArray::number(c);
    text += "\r\n";
    for (int r = 1; r <= rows; ++r) {
        // With 1000 rows the wavelengths run from 400.0 to 699.7 in steps of 0.3.
        text += QByteArray::number(r) + "," + QByteArray::number(400.0 + (r - 1) * 0.3, 'f', 1);
        for (int c = 1; c <= columns; ++c) {
            // Leaves out c rows at the top and c at the bottom of column c, so the parser meets
            // both kinds of cell. Column 1 has positions in rows 2 to 999, column 20 in rows 21 to
            // 980; row 21 of column 20 reads 105:5000:5895.
            const bool reachable = r > c && r <= rows - c;
            text += reachable ? "," + QByteArray::number(r * 5) + ":" + QByteArray::number(c * 250) + ":"
                                    + QByteArray::number(6000 - r * 5)
                              : QByteArray(",x");
        }
        text += "\r\n";
    }
    return text;
}

// Stands in for the file dialog. If the loader asks for a file it is told that none was chosen, so
// a kept file that is not accepted shows up as a failed load and not as a wait for someone to
// answer.
class NoDialog : public calibration::CalibrationFileChooser {
public:
    std::optional<QString> chooseCalibrationFile(const calibration::CalibrationFileRequest &) override
    {
        return std::nullopt;
    }
};

void LoadFullTableFromDisk(benchmark::State &state)
{
    QTemporaryDir programFolder;
    QDir().mkpath(programFolder.filePath("Cal"));
    // The kept file is named by model and serial, here F123_SN2401000007.csv, and the same two
    // values go into the instrument description below.
    QFile kept(programFolder.filePath(QStringLiteral("Cal/%1_%2.csv").arg(kModel, kSerial)));
    const QByteArray content = fullTableFile();
    if (!kept.open(QIODevice::WriteOnly) || kept.write(content) != content.size()) {
        state.SkipWithError("cannot write the calibration file");
        return;
    }
    // Writes out what is still buffered, so the timed loop finds the whole file.
    kept.close();

    const calibration::CalibrationInstrument instrument{programFolder.path(), true, kModel, kSerial};
    NoDialog chooser;
    CalibrationFlags flags{true, false};
    // Made once and filled again on each pass, which keeps its allocation out of the timing.
    const auto table = std::make_unique<CalibrationTable>(flags);
    for (auto _ : state) {
        // Each pass opens and reads the file anew. A failed load ends the benchmark at once, since
        // its time would mean nothing.
        if (!calibration::readCalibrationFile(instrument, chooser, *table, flags).loaded) {
            state.SkipWithError("the full table did not load");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * content.size());
}

// The same content without the file system: what LoadFullTableFromDisk takes beyond this is the
// cost of finding and reading the file.
void ParseFullTableInMemory(benchmark::State &state)
{
    const QByteArray content = fullTableFile();
    CalibrationFlags flags{true, true};
    const auto table = std::make_unique<CalibrationTable>(flags);
    for (auto _ : state) {
        if (!calibration::loadCalibrationBytes(content, u"F123", u"SN2401000007", *table).ok) {
            state.SkipWithError("the full table did not parse");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * content.size());
}

}

BENCHMARK(LoadFullTableFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseFullTableInMemory)->Unit(benchmark::kMillisecond);

// The figure wanted is the median of many runs; arguments given still override these.
int main(int argc, char **argv)
{
    // Arrays rather than literals, because the library takes pointers to writable characters.
    char repetitions[] = "--benchmark_repetitions=25";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char *> arguments(argv, argv + argc);
    // Placed right after the program's name and ahead of the caller's arguments: of two equal
    // flags the later one counts.
    arguments.insert(arguments.begin() + 1, {repetitions, aggregatesOnly});
    // Taken after the insertion, so the two added arguments are counted.
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
