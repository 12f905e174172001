#include "app/Unit_FormMain.h"
#include "calibration/CalibrationTable.h"
#include "scan/BandListRun.h"
#include "scan/ui/Unit_FormBandList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/remote/TestClient.h"
#include "tests/support/CellCommands.h"
#include "tests/support/WaitUntil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace apptest;

// A lab script's list of bands against the real program and the simulated instrument, over a
// real socket: steps of exactly one GO each, timed runs whose holds the instrument sees, stops,
// and the times in the records that bracket what the instrument received.
namespace {

constexpr int kAnswerMs = 60000;

struct Move {
    QString line;
    qint64 receivedAtUs = 0;
};

class BandListEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Quick motors, so a hundred moves take seconds; the line keeps its real pace.
        program = std::make_unique<ConnectedProgram>(QStringList{"--step-us", "20"});
        port = freePort();
        program->serveRemoteControlOn(port);
        ready = program->connect();
        client = std::make_unique<TestClient>();
        served = ready && client->connectTo(port) &&
                 testsupport::waitUntil([] { return program->window().IsRemoteControlActive(); }, 10000);
    }
    static void TearDownTestSuite()
    {
        client.reset();
        program.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready) << "the program never reported the instrument ready";
        ASSERT_TRUE(served) << "the remote client was not served";
        ASSERT_EQ(ask("LCLR"), "LCLR OK");
    }

    static QByteArray ask(const QByteArray &request, int timeoutMs = kAnswerMs)
    {
        client->send(request + '\r');
        return client->nextReply(timeoutMs).value_or("(no answer)");
    }

    static const CalibrationTable &table() { return program->window().Session().Calibration(); }

    static QString goLineAt(double cwl, double fwhm)
    {
        const CalibrationCell *cell = table().cellAt(cwl, fwhm);
        return cell ? testsupport::goLine(*cell) : QString();
    }

    // The commands the instrument received since `count`, with when each came.
    static std::vector<Move> receivedSince(qsizetype count)
    {
        program->instrument().collectTracedOutput();
        const QStringList lines = program->instrument().receivedCommands();
        const QList<qint64> times = program->instrument().receivedAtUs();
        std::vector<Move> moves;
        for (qsizetype i = count; i < lines.size(); ++i)
            moves.push_back({lines[i], times.value(i)});
        return moves;
    }

    // How long the instrument stood at each band, in microseconds: from its reply to a GO to the
    // next GO it received, over its exchange from line `from` on.
    static std::vector<qint64> holdsAtInstrumentUs(qsizetype from)
    {
        program->instrument().collectTracedOutput();
        const QStringList lines = program->instrument().exchange();
        const QList<qint64> times = program->instrument().exchangeAtUs();
        std::vector<qint64> holds;
        bool goAwaitsReply = false;
        std::optional<qint64> repliedAtUs;
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith("RX GO 3 ")) {
                if (repliedAtUs)
                    holds.push_back(times.value(i) - *repliedAtUs);
                repliedAtUs.reset();
                goAwaitsReply = true;
            } else if (goAwaitsReply && lines[i].startsWith("TX ")) {
                repliedAtUs = times.value(i);
                goAwaitsReply = false;
            }
        }
        return holds;
    }

    static bool runEnded()
    {
        return testsupport::waitUntil([] { return !program->window().ListRun().isRunning(); }, kAnswerMs);
    }

    static inline std::unique_ptr<ConnectedProgram> program;
    static inline std::unique_ptr<TestClient> client;
    static inline quint16 port = 0;
    static inline bool ready = false;
    static inline bool served = false;
};

// The record's rows, as fields, with the column names of its header row.
QList<QStringList> csvRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QString::fromUtf8(line).trimmed().split(u',');
    return rows;
}

QString dailyRecordPath(const TForm_Main &window)
{
    return window.ProgramFolder() + "Records/" + QDate::currentDate().toString(Qt::ISODate) + ".csv";
}

}

// A hundred bands of mixed widths: each STEP is exactly one GO, with no position query between
// steps, and is answered only after the instrument answered that GO.
TEST_F(BandListEndToEndTest, HundredMixedBandsAreSteppedWithOneGoEachAnsweredAfterTheInstrument)
{
    constexpr int kEntries = 100;
    const int fwhms[] = {10, 20, 30, 40, 50};
    std::vector<std::pair<double, double>> bands;
    for (int i = 0; i < kEntries; ++i) {
        bands.emplace_back(430.0 + 2.0 * i, fwhms[(i * 7) % 5]);
        ASSERT_EQ(ask("LADC," + QByteArray::number(bands.back().first, 'f', 1) + ',' +
                      QByteArray::number(bands.back().second, 'f', 0)),
                  "LADC OK," + QByteArray::number(i + 1));
    }
    const qsizetype before = program->commandCount();
    for (int i = 0; i < kEntries; ++i) {
        const qsizetype atStep = program->commandCount();
        const QByteArray answer = ask("STEP");
        const CalibrationCell *cell = table().cellAt(bands[std::size_t(i)].first, bands[std::size_t(i)].second);
        ASSERT_NE(cell, nullptr);
        const QByteArray expected = QStringLiteral("STEP OK,%1,%2,%3,%4,%5,%6,%7,%8")
                                        .arg(i + 1)
                                        .arg(cell->cwl, 0, 'f', 1)
                                        .arg(cell->fwhm, 0, 'f', 1)
                                        .arg(cell->cwl - cell->fwhm / 2, 0, 'f', 2)
                                        .arg(cell->cwl + cell->fwhm / 2, 0, 'f', 2)
                                        .arg(cell->position1)
                                        .arg(cell->position2)
                                        .arg(cell->position3)
                                        .toLatin1();
        ASSERT_EQ(answer, expected);
        // Everything the instrument did before the answer is in its trace now: the step's one
        // GO, and its reply.
        program->instrument().collectTracedOutput();
        EXPECT_EQ(program->commandsSince(atStep), QStringList{testsupport::goLine(*cell)}) << "step " << i + 1;
        const QStringList exchange = program->instrument().exchange();
        ASSERT_FALSE(exchange.isEmpty());
        EXPECT_TRUE(exchange.last().startsWith("TX ")) << "answered before the instrument: step " << i + 1;
    }
    EXPECT_EQ(ask("STEP"), "STEP END");
    const QStringList received = program->commandsSince(before);
    EXPECT_EQ(received.size(), kEntries);
    EXPECT_EQ(received.filter(QStringLiteral("POS")).size(), 0);
    EXPECT_EQ(program->instrument().overlapCount(), 0);
}

TEST_F(BandListEndToEndTest, BadEntryIsRefusedWhenAddedAndNothingMoves)
{
    const qsizetype before = program->commandCount();
    EXPECT_EQ(ask("LADC,500,10,1"), "LADC OK,1");
    EXPECT_EQ(ask("LADC,512.3,20,1"), "LADC FAIL,2");
    EXPECT_EQ(ask("ECODE"), "ERRSE07");
    EXPECT_EQ(ask("ETEXT"), "The decimal place of [CWL] must be an even integer.");
    EXPECT_EQ(ask("LADR,500,520,700"), "LADR FAIL,2");
    EXPECT_EQ(ask("ECODE"), "ERRLS02");
    EXPECT_EQ(ask("LGET"), "LGET OK,1,500.0:10.0:1.000");
    // The list is not the one the script asked for: it neither runs nor steps, and says which
    // entry it lacks.
    EXPECT_EQ(ask("RUN"), "RUN FAIL,2");
    EXPECT_EQ(ask("ECODE"), "ERRSE07");
    EXPECT_EQ(ask("STATE"), "IDLE");
    EXPECT_EQ(ask("STEP"), "STEP FAIL,2");
    EXPECT_EQ(ask("ETEXT"), "The decimal place of [CWL] must be an even integer.");
    testsupport::processEventsFor(300);
    EXPECT_TRUE(program->commandsSince(before).isEmpty());
}

// Each entry is held for its dwell plus the settle time from the instrument's confirmation: at
// the instrument, each GO comes at least that long after its reply to the one before. The bands
// lie across the range, so a hold counted from sending would come short by the long moves.
TEST_F(BandListEndToEndTest, TimedRunHoldsEachBandItsDwellAndSettleAtTheInstrument)
{
    const double cwls[] = {400.0, 700.0, 400.0, 700.0};
    const int dwellsMs[] = {20, 50, 200, 20};
    for (int i = 0; i < 4; ++i) {
        const QByteArray band = QByteArray::number(cwls[i], 'f', 1) + ",10,";
        ASSERT_EQ(ask("LADC," + band + QByteArray::number(dwellsMs[i] / 1000.0)), "LADC OK," + QByteArray::number(i + 1));
    }
    ASSERT_EQ(ask("SETTLE,30"), "SETTLE OK,30");
    const qsizetype before = program->commandCount();
    program->instrument().collectTracedOutput();
    const qsizetype exchangeBefore = program->instrument().exchange().size();
    ASSERT_EQ(ask("RUN"), "RUN OK");
    EXPECT_EQ(ask("STATE"), "SCAN");
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(ask(""), "RUN SUCCESS");
    EXPECT_EQ(ask("SETTLE,0"), "SETTLE OK,0");

    const std::vector<Move> moves = receivedSince(before);
    ASSERT_EQ(moves.size(), 4u);
    for (std::size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(moves[i].line, goLineAt(cwls[i], 10.0));
    const std::vector<qint64> holds = holdsAtInstrumentUs(exchangeBefore);
    ASSERT_EQ(holds.size(), 3u);
    for (std::size_t i = 0; i < holds.size(); ++i)
        EXPECT_GE(holds[i], (dwellsMs[i] + 30) * 1000LL) << "entry " << i + 1;

    // The run's own record: a row per band, and the header fragment of the bands.
    const QDir runs(program->window().ProgramFolder() + "Records/runs");
    const QStringList files = runs.entryList({"*.csv"}, QDir::Files, QDir::Time);
    ASSERT_FALSE(files.isEmpty());
    const QList<QStringList> rows = csvRows(runs.filePath(files.first()));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].join(','), "index,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,sent_ms,"
                                 "confirmed_ms,left_ms,outcome,calibration_file,settle_ms,reported_position1,"
                                 "reported_position2,reported_position3");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(rows[i].value(0), QString::number(i));
        EXPECT_EQ(rows[i].value(11), "OK");
        // The settle time the run started with, though it was set to 0 since.
        EXPECT_EQ(rows[i].mid(12, 2), (QStringList{"F410_VD2401150007.csv", "30"})) << i;
        EXPECT_EQ(rows[i].mid(14, 3), rows[i].mid(5, 3)) << "the instrument reported the positions sent";
        const qint64 confirmed = rows[i].value(9).toLongLong();
        const qint64 left = rows[i].value(10).toLongLong();
        EXPECT_GE(left - confirmed, dwellsMs[i - 1] + 30 - 1) << i;
    }
    QFile header(runs.filePath(files.first()).chopped(4) + ".hdr");
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.readAll(), "wavelength units = nm\nwavelength = {400.0, 700.0, 400.0, 700.0}\n"
                                "fwhm = {10.0, 10.0, 10.0, 10.0}\n");
}

TEST_F(BandListEndToEndTest, StopDuringADwellEndsTheRunWithoutAnotherMove)
{
    ASSERT_EQ(ask("LADC,500,10,30"), "LADC OK,1");
    ASSERT_EQ(ask("LADC,510,10,30"), "LADC OK,2");
    const qsizetype before = program->commandCount();
    ASSERT_EQ(ask("RUN"), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil([] { return ask("LCUR").startsWith("LCUR OK,1,"); }, kAnswerMs));
    EXPECT_EQ(ask("GETP").left(24), "GETP RUN,1,2,500.0,10.0,");
    EXPECT_EQ(ask("STOP"), "STOP OK");
    EXPECT_EQ(ask("STATE"), "IDLE");
    testsupport::processEventsFor(300);
    EXPECT_EQ(program->commandsSince(before), QStringList{goLineAt(500.0, 10.0)});
}

// The run's record has a band's row on disk once the run moved on from it, while the next band is
// still held; a scan the rules refused leaves no file.
TEST_F(BandListEndToEndTest, RunRecordRowIsOnDiskOnceItsBandIsLeftAndARefusedScanLeavesNoFile)
{
    const QDir runs(program->window().ProgramFolder() + "Records/runs");
    const auto runFiles = [&] { return runs.entryList({"*.csv", "*.hdr"}, QDir::Files, QDir::Time); };
    const QStringList before = runFiles();
    // The motors cross the range in a move long enough to look at the file while it lasts.
    ASSERT_EQ(ask("LADC,400,10,0.05"), "LADC OK,1");
    ASSERT_EQ(ask("LADC,700,10,30"), "LADC OK,2");
    const qsizetype commandsBefore = program->commandCount();
    ASSERT_EQ(ask("RUN"), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return program->commandsSince(commandsBefore).contains(goLineAt(700.0, 10.0)); }, kAnswerMs));
    const QStringList during = runFiles();
    ASSERT_EQ(during.size(), before.size() + 1) << "the run's file, without its header fragment yet";
    const QList<QStringList> rows = csvRows(runs.filePath(during.first()));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(0), "1");
    EXPECT_FALSE(rows[1].value(10).isEmpty()) << "left when the GO to entry 2 went out";
    ASSERT_TRUE(testsupport::waitUntil([] { return ask("LCUR").startsWith("LCUR OK,2,"); }, kAnswerMs));
    EXPECT_EQ(ask("STOP"), "STOP OK");
    EXPECT_EQ(runFiles().size(), before.size() + 2);

    for (int refused = 0; refused < 3; ++refused) {
        ASSERT_EQ(ask("SCAN,500,510,10,1,0"), "SCAN FAIL");
        EXPECT_TRUE(ask("ECODE").startsWith("ERRSC"));
    }
    EXPECT_EQ(runFiles().size(), before.size() + 2) << runFiles().join(u' ').toStdString();
}

// A stop that comes while the instrument moves waits for its confirmation: the stop is answered
// after the instrument's reply, and nothing moves after it. The motors keep their real pace here,
// so the move across the whole range lasts some 400 ms.
TEST(BandListStopTest, StopDuringAMoveIsAnsweredOnceTheInstrumentConfirmedIt)
{
    ConnectedProgram program;
    const quint16 port = freePort();
    program.serveRemoteControlOn(port);
    ASSERT_TRUE(program.connect());
    TestClient client;
    ASSERT_TRUE(client.connectTo(port));
    const auto ask = [&](const QByteArray &request) {
        client.send(request + '\r');
        return client.nextReply(kAnswerMs).value_or("(no answer)");
    };
    ASSERT_EQ(ask("SETC,400,10"), "SETC OK");
    ASSERT_EQ(ask("LADC,700,10,5"), "LADC OK,1");
    ASSERT_EQ(ask("LADC,690,10,5"), "LADC OK,2");
    const qsizetype before = program.commandCount();
    ASSERT_EQ(ask("RUN"), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil([&] { return program.commandsSince(before).size() == 1; }, kAnswerMs));
    program.instrument().collectTracedOutput();
    ASSERT_TRUE(program.instrument().exchange().last().startsWith("RX GO 3 ")) << "the move is still under way";

    EXPECT_EQ(ask("STOP"), "STOP OK");
    program.instrument().collectTracedOutput();
    EXPECT_TRUE(program.instrument().exchange().last().startsWith("TX "));
    EXPECT_FALSE(program.window().ListRun().isRunning());
    EXPECT_EQ(ask(""), "");
    EXPECT_EQ(ask("ETEXT"), "");
    testsupport::processEventsFor(300);
    const CalibrationCell *first = program.window().Session().Calibration().cellAt(700.0, 10.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(program.commandsSince(before), QStringList{testsupport::goLine(*first)});
}

TEST_F(BandListEndToEndTest, WhileARunRunsOtherMovesAndTheScanAreRefusedAsDuringAScan)
{
    ASSERT_EQ(ask("LADC,500,10,30"), "LADC OK,1");
    ASSERT_EQ(ask("RUN"), "RUN OK");
    for (const QByteArray &request : {QByteArray("SETC,510,10"), QByteArray("SETR,500,520"), QByteArray("RESET"),
                                      QByteArray("SCAN,500,510,10,1,1"), QByteArray("RUN"), QByteArray("LCLR")}) {
        const QByteArray answer = ask(request);
        EXPECT_TRUE(answer.endsWith("FAIL")) << request.constData() << ": " << answer.constData();
        EXPECT_EQ(ask("ETEXT"), "Now Scanning.") << request.constData();
    }
    EXPECT_EQ(ask("STOP"), "STOP OK");
}

// Every move that sent a GO (a set, a scan's steps, a list's steps and a run's) recorded when the
// GO went out and when the instrument's confirmation came; the instrument received each GO
// inside that bracket. Milliseconds in the record, microseconds at the instrument, one clock.
TEST_F(BandListEndToEndTest, InstrumentReceivedEachGoInsideItsRecordedBracket)
{
    const qsizetype before = program->commandCount();
    ASSERT_EQ(ask("SETC,550,10"), "SETC OK");
    ASSERT_EQ(ask("SCAN,500,502,10,1,0.1"), "SCAN OK");
    ASSERT_TRUE(testsupport::waitUntil([] { return ask("") == "SCAN SUCCESS"; }, kAnswerMs));
    ASSERT_EQ(ask("LADC,520,20,0.05"), "LADC OK,1");
    ASSERT_EQ(ask("LADC,530,30,0.05"), "LADC OK,2");
    ASSERT_TRUE(ask("STEP").startsWith("STEP OK,1,"));
    ASSERT_EQ(ask("RUN"), "RUN OK");
    ASSERT_TRUE(runEnded());

    std::vector<Move> goes;
    for (const Move &move : receivedSince(before))
        if (move.line.startsWith("GO 3 "))
            goes.push_back(move);
    ASSERT_EQ(goes.size(), 1u + 3u + 1u + 2u);

    QList<QStringList> moved;
    const QList<QStringList> rows = csvRows(dailyRecordPath(program->window()));
    ASSERT_FALSE(rows.isEmpty());
    const qsizetype sentColumn = rows[0].indexOf("sent_ms");
    const qsizetype confirmedColumn = rows[0].indexOf("confirmed_ms");
    ASSERT_GT(sentColumn, 0);
    ASSERT_GT(confirmedColumn, 0);
    for (const QStringList &row : rows.mid(1))
        if (!row.value(sentColumn).isEmpty())
            moved << row;
    ASSERT_GE(moved.size(), qsizetype(goes.size()));
    moved = moved.mid(moved.size() - qsizetype(goes.size()));
    const QStringList actions{"set", "scan step", "scan step", "scan step", "list step", "run step", "run step"};
    for (std::size_t i = 0; i < goes.size(); ++i) {
        const QStringList &row = moved[qsizetype(i)];
        EXPECT_EQ(row.value(2), actions[qsizetype(i)]);
        EXPECT_EQ(QString("GO 3 %1 %2 %3").arg(row.value(7), row.value(8), row.value(9)), goes[i].line) << i;
        const qint64 sentUs = row.value(sentColumn).toLongLong() * 1000;
        const qint64 confirmedUs = row.value(confirmedColumn).toLongLong() * 1000 + 999;
        EXPECT_LE(sentUs, goes[i].receivedAtUs) << row.join(',').toStdString();
        EXPECT_GE(confirmedUs, goes[i].receivedAtUs) << row.join(',').toStdString();
    }
}

namespace {

// The operator's list window on the real program, opened from the scan panel's List button, with
// no remote client: one program connected for the suite.
class BandListWindowEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        program = std::make_unique<ConnectedProgram>();
        ready = program->connect();
    }
    static void TearDownTestSuite() { program.reset(); }

    void SetUp() override { ASSERT_TRUE(ready) << "the program never reported the instrument ready"; }

    static TForm_BandList *openListWindow()
    {
        program->window().SelectTab(1);
        click(program->part("TForm_ControlScan", "Image_ListButton"));
        return program->window().ListWindow();
    }

    // Reads the rows into the window from a file, as its Import button does once a file is chosen.
    void importRows(TForm_BandList &window, const QByteArray &csv)
    {
        const QString path = m_folder.filePath("bands.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        window.importCsv(path);
    }

    static QString goLineAt(double cwl, double fwhm)
    {
        const CalibrationCell *cell = program->window().Session().Calibration().cellAt(cwl, fwhm);
        return cell ? testsupport::goLine(*cell) : QString();
    }

    static bool runEnded()
    {
        return testsupport::waitUntil([] { return !program->window().ListRun().isRunning(); }, kAnswerMs);
    }

    static inline std::unique_ptr<ConnectedProgram> program;
    static inline bool ready = false;

private:
    QTemporaryDir m_folder;
};

}

// A CSV file imported with one row the rules refuse, which is shown with its code and keeps the
// run from starting; corrected, the rows run on the instrument until the operator stops them.
TEST_F(BandListWindowEndToEnd, ImportedRowsAreCheckedRunAndStopped)
{
    TForm_BandList *window = openListWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());

    const qsizetype before = program->commandCount();
    importRows(*window, "cwl_nm,fwhm_nm,dwell_s\r\n500,10,30\r\n512.3,20,30\r\n520,30,30\r\n");
    QAbstractItemModel *rows = window->findChild<QTableView *>("Table_Bands")->model();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_TRUE(rows->index(1, BandListRows::ColumnCheck).data().toString().startsWith("ERRSE07 : "));
    window->findChild<QPushButton *>("Button_Run")->click();
    testsupport::processEventsFor(200);
    EXPECT_FALSE(program->window().ListRun().isRunning());

    ASSERT_TRUE(rows->setData(rows->index(1, BandListRows::ColumnCwl), QStringLiteral("510")));
    window->findChild<QPushButton *>("Button_Run")->click();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->markedRow() == 0 && program->window().ListRun().CurrentListEntry(); }, kAnswerMs));
    EXPECT_EQ(messageText(program->window()), "Running list...");
    window->findChild<QPushButton *>("Button_Stop")->click();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(messageText(program->window()), "Run aborted.");
    EXPECT_EQ(program->commandsSince(before), QStringList{goLineAt(500.0, 10.0)});
}

// While a run holds its band, the operator's buttons on the main window move nothing: the shown
// panel's Go with valid inputs sends no command, the other tab stays closed, and the close button
// says why the window stays. Either panel may be the one shown when the run starts.
TEST_F(BandListWindowEndToEnd, MainWindowsButtonsMoveNothingWhileARunRuns)
{
    struct ShownPanel {
        int tab;
        const char *panel;
        QStringList inputs;
    };
    const ShownPanel shownPanels[] = {
        {0, "TForm_ControlSet", {"560", "20"}},
        {1, "TForm_ControlScan", {"500.0", "520.0", "20", "1.0", "0.5"}},
    };
    TForm_Main &main = program->window();
    for (const ShownPanel &shown : shownPanels) {
        SCOPED_TRACE(shown.panel);
        TForm_BandList *window = openListWindow();
        ASSERT_NE(window, nullptr);
        main.SelectTab(shown.tab);
        for (qsizetype i = 0; i < shown.inputs.size(); ++i)
            typeInto(program->part(shown.panel, QByteArray("Edit" + QByteArray::number(i + 1)).constData()),
                     shown.inputs[i]);
        importRows(*window, "500,10,30\n510,20,30\n");
        const qsizetype before = program->commandCount();
        window->findChild<QPushButton *>("Button_Run")->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return main.ListRun().CurrentListEntry().has_value(); }, kAnswerMs));
        ASSERT_EQ(messageText(main), "Running list...");

        click(program->part(shown.panel, "Image_Button4_Off"));
        const int otherTab = 1 - shown.tab;
        click(main.findChild<QWidget *>(QStringLiteral("Image_Tab%1_Off").arg(otherTab + 1)));
        EXPECT_EQ(main.TabIndex(), shown.tab);
        EXPECT_EQ(messageText(main), "Running list...");
        click(main.findChild<QWidget *>(QStringLiteral("Image_Title_Button2")));
        EXPECT_EQ(messageText(main), "Stop the run first.");
        EXPECT_FALSE(main.IsClosing());

        // Whatever the clicks had sent would have reached the instrument by now.
        testsupport::processEventsFor(500);
        EXPECT_EQ(program->commandsSince(before), QStringList{goLineAt(500.0, 10.0)});
        EXPECT_TRUE(main.ListRun().isRunning());
        window->findChild<QPushButton *>("Button_Stop")->click();
        ASSERT_TRUE(runEnded());
        EXPECT_EQ(messageText(main), "Run aborted.");
    }
}
