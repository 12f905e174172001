// The record's cost per move: one row formed and appended to the day's file, flushed to the
// system, as the main window does after each confirmed or refused move. Goal: under 0.1 ms.
// The row is written once the instrument has answered, so it never sits between a command
// and its reply.
#include "app/MoveRecord.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

MoveRecordEntry scanStep()
{
    MoveRecordEntry entry;
    entry.source = MoveSource::Remote;
    entry.action = MoveAction::ScanStep;
    entry.band = BandValues{512.0, 20.0, 502.0, 522.0};
    entry.sentPositions = MotorPositionTriple{4627, 4569, 4598};
    return entry;
}

void RecordOneMove(benchmark::State &state)
{
    QTemporaryDir data;
    MoveRecordFile record(data.filePath(QStringLiteral("Records")));
    const moverecord::MoveContext context{QStringLiteral("F410"),
                                          QStringLiteral("VD2401150007"), QStringLiteral("F410_VD2401150007.csv")};
    const MoveRecordEntry entry = scanStep();
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        if (record.append(now, moverecord::fields(now, entry, context))) {
            state.SkipWithError("the record could not be written");
            break;
        }
    }
}
BENCHMARK(RecordOneMove)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
