#include "app/Unit_FormMain.h"
#include "common/WallClock.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace apptest;

// The instrument unplugged, fallen silent or slower than the reply time-out, met by the program
// on its own thread with a lab script's requests: the program tells each at once and truthfully,
// and waits for a late answer only as long as a home may take.
namespace {

// From the unplug to the connection lost being told, whatever was under way.
constexpr qint64 kToldWithinMs = 1500;
constexpr int kReplugMs = 1000;
constexpr int kHomeMs = 300;
// From the replug to "Device ready.": the five seconds given to a found instrument, its home,
// and two seconds for the search's tick and the reading of its information.
constexpr qint64 kReadyWithinMs = 5000 + kHomeMs + 2000;
// The bound of the wait for a move's late answer: a move may take as long as a home.
constexpr qint64 kLateWaitMs = 15000;
constexpr int kAnswerMs = 60000;
// After connecting: ?, INFO 0, INFO 1, INFO 2, POS 3, BKEN 0 and HOME 3.
constexpr int kConnectionCommands = 7;

const QString kConnectionLost = QStringLiteral("ERRDV02 : Communication error. Connection lost.");
const QString kDeviceReady = QStringLiteral("Device ready.");

QByteArray settingsFor(quint16 remotePort, int timeOutMs)
{
    // The communication log is kept, for a failure's report.
    return "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM1\r\nTimeOut=" + QByteArray::number(timeOutMs) +
           "\r\n[Device]\r\nInfo=Razir FM Ver1.0\r\nDebugMode=1\r\n[Remote]\r\nPortNum=" +
           QByteArray::number(remotePort) + "\r\n";
}

// The program connected to its instrument, with a lab script connected to it.
struct Bench {
    Bench(const QStringList &instrumentOptions, int timeOutMs)
        : port(freePort())
        , program(instrumentOptions, settingsFor(port, timeOutMs))
    {
    }

    bool connect()
    {
        return program.connect() && client.connectTo(port);
    }

    QByteArray ask(const QByteArray &request)
    {
        client.send(request + '\r');
        return client.nextReply(kAnswerMs).value_or("(no answer)");
    }

    TForm_Main &window() const { return program.window(); }
    SimulatedInstrument &instrument() const { return program.instrument(); }

    // Waits until the instrument received one more command that starts with the text.
    bool instrumentReceives(const QString &start, qsizetype after)
    {
        return testsupport::waitUntil(
            [&] {
                const QStringList commands = program.commandsSince(after);
                return std::any_of(commands.begin(), commands.end(),
                                   [&](const QString &line) { return line.startsWith(start); });
            },
            kAnswerMs);
    }

    quint16 port;
    ConnectedProgram program;
    TestClient client;
};

// The end of the program's communication log, for a test that failed.
std::string logTail(const TForm_Main &window)
{
    const QDir folder(window.ProgramFolder() + QStringLiteral("Log"));
    const QStringList logs = folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    QFile file(logs.isEmpty() ? QString() : folder.filePath(logs.last()));
    if (!file.open(QIODevice::ReadOnly))
        return "(no log)";
    const QList<QByteArray> lines = file.readAll().split('\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join('\n').toStdString();
}

qint64 msSince(qint64 sinceUs)
{
    return (wallclock::nowUs() - sinceUs) / 1000;
}

// The rows of the day's record of moves, each split at its commas (no field here holds one).
QList<QStringList> recordRows(const TForm_Main &window)
{
    const QDir records(window.ProgramFolder() + QStringLiteral("Records"));
    QList<QStringList> rows;
    for (const QString &name : records.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(records.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                rows << QString::fromUtf8(line.trimmed()).split(u',');
    }
    return rows;
}

QString field(const QList<QStringList> &rows, const QStringList &row, const char *column)
{
    QStringList header = rows.first();
    header.first().remove(QChar(0xFEFF));
    const qsizetype at = header.indexOf(QString::fromLatin1(column));
    return at >= 0 && at < row.size() ? row.at(at) : QStringLiteral("(missing)");
}

// What was under way when the adapter was pulled, how it was started and how its requester is
// answered.
struct UnplugCase {
    const char *what;
    QStringList instrumentOptions;
    // Starts the work; returns once the moment to pull the adapter has come. The adapter is
    // pulled by the instrument itself where `unplugAtCommand` is set.
    std::function<bool(Bench &bench)> startWork;
    bool unplugAtCommand;
    // The request whose answer is awaited after the unplug, if one is pending, and that answer.
    QByteArray pendingAnswer;
    // ECODE once the work ended.
    QByteArray errorCode;
};

}

TEST(LostInstrument, UnplugIsToldWithinTheFigureWhateverWasUnderWayAndTheReplugIsReadyAgain)
{
    const QStringList slowMotors{"--step-us", "2000", "--home-ms", QString::number(kHomeMs), "--replug-ms",
                                 QString::number(kReplugMs)};
    const UnplugCase cases[] = {
        {"a band being set",
         slowMotors,
         [](Bench &bench) {
             const qsizetype before = bench.program.commandCount();
             bench.client.send("SETC,600.0,10.0\r");
             return bench.instrumentReceives(QStringLiteral("GO 3 "), before);
         },
         false, "SETC FAIL", "ERRDV04"},
        {"a scan's step",
         slowMotors,
         [](Bench &bench) {
             const qsizetype before = bench.program.commandCount();
             if (bench.ask("SCAN,500,640,10,20,0.1") != "SCAN OK")
                 return false;
             return bench.instrumentReceives(QStringLiteral("GO 3 "), before);
         },
         false, {}, "ERRDV05"},
        {"a run's hold",
         {"--home-ms", QString::number(kHomeMs), "--replug-ms", QString::number(kReplugMs)},
         [](Bench &bench) {
             if (bench.ask("LCLR") != "LCLR OK" || bench.ask("LADC,500,10,30") != "LADC OK,1" ||
                 bench.ask("LADC,510,10,30") != "LADC OK,2" || bench.ask("RUN") != "RUN OK")
                 return false;
             // Held once the instrument confirmed the move to the first entry.
             return testsupport::waitUntil(
                 [&] { return bench.instrument().exchange().filter(QStringLiteral("TX GO 3 ")).size() == 1; },
                 kAnswerMs);
         },
         false, {}, "ERRDV05"},
        {"a read-back of the band",
         {"--home-ms", QString::number(kHomeMs), "--replug-ms", QString::number(kReplugMs), "--unplug-at",
          QString::number(kConnectionCommands + 1)},
         [](Bench &bench) {
             bench.client.send("GETB\r");
             return true;
         },
         true, "GETB FAIL", "ERRDV02"},
    };
    for (const UnplugCase &c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench(c.instrumentOptions, 20000);
        ASSERT_TRUE(bench.connect());
        ASSERT_TRUE(c.startWork(bench));
        if (!c.unplugAtCommand)
            ASSERT_TRUE(bench.instrument().unplug());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !bench.instrument().unpluggedAtUs().isEmpty(); }, kAnswerMs));
        const qint64 unpluggedAtUs = bench.instrument().unpluggedAtUs().first();

        if (!c.pendingAnswer.isEmpty()) {
            const std::optional<QByteArray> answer = bench.client.nextReply(kAnswerMs);
            const qint64 answeredMs = msSince(unpluggedAtUs);
            EXPECT_EQ(answer, c.pendingAnswer);
            EXPECT_LE(answeredMs, kToldWithinMs) << "the request under way was answered late";
            std::printf("[ measured ] %s: unplug to %s in %lld ms\n", c.what, c.pendingAnswer.constData(),
                        static_cast<long long>(answeredMs));
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !bench.window().IsDeviceOpen(); }, kAnswerMs));
        const qint64 closedMs = msSince(unpluggedAtUs);
        EXPECT_EQ(messageText(bench.window()), kConnectionLost);
        EXPECT_EQ(bench.ask("GETS"), "GETS NONE");
        EXPECT_LE(closedMs, kToldWithinMs);
        std::printf("[ measured ] %s: unplug to ERRDV02 and the instrument closed in %lld ms\n", c.what,
                    static_cast<long long>(closedMs));
        // A scan or run ends with its instrument.
        ASSERT_TRUE(testsupport::waitUntil([&] { return bench.ask("GETP") == "GETP IDLE"; }, kAnswerMs));
        const qint64 endedMs = msSince(unpluggedAtUs);
        EXPECT_LE(endedMs, kToldWithinMs);
        EXPECT_EQ(bench.ask("ECODE"), c.errorCode);
        std::printf("[ measured ] %s: unplug to its own end (%s) in %lld ms\n", c.what, c.errorCode.constData(),
                    static_cast<long long>(endedMs));

        const qint64 replugAtUs = unpluggedAtUs + kReplugMs * 1000;
        ASSERT_TRUE(testsupport::waitUntil([&] { return messageText(bench.window()) == kDeviceReady; }, kAnswerMs))
            << messageText(bench.window()).toStdString() << "; the instrument received "
            << bench.instrument().receivedCommands().join(u'|').toStdString() << "; its link "
            << (QFileInfo::exists(bench.instrument().linkPath()) ? "is there" : "is gone") << ", its errors: "
            << bench.instrument().errorOutput().toStdString() << "\n"
            << logTail(bench.window());
        const qint64 readyMs = msSince(replugAtUs);
        EXPECT_LE(readyMs, kReadyWithinMs);
        EXPECT_EQ(bench.ask("GETS"), "GETS READY");
        std::printf("[ measured ] %s: replug to \"Device ready.\" in %lld ms\n", c.what,
                    static_cast<long long>(readyMs));
    }
}

// An instrument that stops answering without any error on its port: the move fails when its
// time runs out, and the line is kept for a late answer as long as a home may take, no longer.
// Meanwhile the script sees the wait, and its next request waits its turn behind it.
TEST(LostInstrument, SilentInstrumentsWaitIsToldAndBounded)
{
    constexpr int kTimeOutMs = 1000;
    Bench bench({"--home-ms", QString::number(kHomeMs), "--silent-from", QString::number(kConnectionCommands + 1)},
                kTimeOutMs);
    ASSERT_TRUE(bench.connect());
    ASSERT_EQ(bench.ask("LCLR"), "LCLR OK");
    ASSERT_EQ(bench.ask("LADC,500,10"), "LADC OK,1");

    const qint64 askedAtUs = wallclock::nowUs();
    EXPECT_EQ(bench.ask("STEP"), "STEP FAIL,1");
    std::printf("[ measured ] silent instrument: STEP FAIL after %lld ms\n",
                static_cast<long long>(msSince(askedAtUs)));
    EXPECT_EQ(bench.ask("ECODE"), "ERRDV04");
    EXPECT_EQ(bench.ask("GETS"), "GETS LATE");
    EXPECT_EQ(messageText(bench.window()), "ERRDV04 : Failed to change wavelength and FWHM.");
    const QString waiting = QStringLiteral("Waiting up to 15 s for the instrument's late answer; commands wait meanwhile.");
    EXPECT_EQ(noticeText(bench.window()), waiting);

    // The read-back queues behind the wait, then finds no answer either.
    const QByteArray readBack = bench.ask("GETB");
    const qint64 waitedMs = msSince(askedAtUs);
    EXPECT_EQ(readBack, "GETB FAIL");
    EXPECT_GE(waitedMs, kLateWaitMs) << "the line was given up before the late answer's time";
    EXPECT_LE(waitedMs, kTimeOutMs + kLateWaitMs + kTimeOutMs + 2000);
    std::printf("[ measured ] silent instrument: STEP to the queued GETB's answer in %lld ms\n",
                static_cast<long long>(waitedMs));
    EXPECT_EQ(bench.ask("GETS"), "GETS NONE");
    EXPECT_EQ(messageText(bench.window()), kConnectionLost);
    EXPECT_FALSE(noticeText(bench.window()).contains(waiting)) << "the wait is over";
}

// A move slower than the reply time-out fails as the reply time-out says, and the instrument's
// later confirmation still reaches the record's row of that move, the place the program reports
// and the script's next request, which waited for it.
TEST(LostInstrument, LateConfirmationCompletesTheRecordsRow)
{
    Bench bench({"--step-us", "2000", "--home-ms", QString::number(kHomeMs)}, 1000);
    ASSERT_TRUE(bench.connect());
    const qsizetype before = bench.program.commandCount();

    const qint64 askedAtUs = wallclock::nowUs();
    EXPECT_EQ(bench.ask("SETC,600.0,10.0"), "SETC FAIL");
    const qint64 failedMs = msSince(askedAtUs);
    EXPECT_EQ(bench.ask("ECODE"), "ERRDV04");
    EXPECT_EQ(bench.ask("GETS"), "GETS LATE");
    // Answered once the instrument confirmed the move, where it says it is.
    const QByteArray band = bench.ask("GETB");
    EXPECT_TRUE(band.startsWith("GETB OK,600.0,10.0,")) << band.toStdString();
    std::printf("[ measured ] slow move: SETC FAIL after %lld ms, the queued GETB answered after %lld ms\n",
                static_cast<long long>(failedMs), static_cast<long long>(msSince(askedAtUs)));
    EXPECT_EQ(bench.ask("GETS"), "GETS READY");
    const QStringList goReplies = bench.instrument().exchange().filter(QStringLiteral("TX GO 3 "));
    ASSERT_EQ(goReplies.size(), 1);
    EXPECT_TRUE(band.endsWith(goReplies.first().mid(int(qstrlen("TX GO 3 "))).replace(u' ', u',').toLatin1()));
    EXPECT_TRUE(bench.program.commandsSince(before).contains(QStringLiteral("POS 3")));

    const QList<QStringList> rows = recordRows(bench.window());
    ASSERT_GE(rows.size(), 2);
    const auto set = std::find_if(rows.rbegin(), rows.rend(), [&](const QStringList &row) {
        return field(rows, row, "action") == QStringLiteral("set");
    });
    ASSERT_NE(set, rows.rend());
    EXPECT_EQ(field(rows, *set, "outcome"), "ERRDV04");
    const QString sentMs = field(rows, *set, "sent_ms");
    const QString confirmedMs = field(rows, *set, "confirmed_ms");
    ASSERT_FALSE(confirmedMs.isEmpty()) << "the late confirmation is missing from the row";
    EXPECT_GT(confirmedMs.toLongLong() - sentMs.toLongLong(), 1000) << "confirmed after the time-out";
    const QStringList reported = goReplies.first().mid(int(qstrlen("TX GO 3 "))).split(u' ');
    EXPECT_EQ((QStringList{field(rows, *set, "reported_position1"), field(rows, *set, "reported_position2"),
                           field(rows, *set, "reported_position3")}),
              reported);
    // The instrument's reply left it after the row's confirmation time was taken, at most the
    // time of a read by the program later.
    const qint64 repliedAtMs = bench.instrument().exchangeAtUs().at(
                                   bench.instrument().exchange().indexOf(goReplies.first())) /
                               1000;
    EXPECT_GE(confirmedMs.toLongLong(), repliedAtMs);
    EXPECT_LE(confirmedMs.toLongLong() - repliedAtMs, 1000);
}

// The same for a scan: its step failed when its time ran out and the scan with it, and the run
// file's row of that step holds the late confirmation beside its failure.
TEST(LostInstrument, LateConfirmationCompletesTheRunFilesRow)
{
    Bench bench({"--step-us", "2000", "--home-ms", QString::number(kHomeMs)}, 1000);
    ASSERT_TRUE(bench.connect());
    ASSERT_EQ(bench.ask("SCAN,600,620,10,20,0.1"), "SCAN OK");
    ASSERT_TRUE(testsupport::waitUntil([&] { return bench.ask("GETP") == "GETP IDLE"; }, kAnswerMs));
    EXPECT_EQ(bench.ask("ECODE"), "ERRDV05");
    ASSERT_TRUE(testsupport::waitUntil([&] { return bench.ask("GETS") == "GETS READY"; }, kAnswerMs));

    const QDir runs(bench.window().ProgramFolder() + QStringLiteral("Records/runs"));
    const QStringList files = runs.entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(runs.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QString::fromUtf8(line.trimmed()).split(u',');
    ASSERT_EQ(rows.size(), 2) << "one failed step";
    EXPECT_EQ(field(rows, rows[1], "outcome"), "ERRDV05");
    EXPECT_FALSE(field(rows, rows[1], "confirmed_ms").isEmpty());
    EXPECT_FALSE(field(rows, rows[1], "reported_position1").isEmpty());
    EXPECT_EQ(field(rows, rows[1], "reported_position1"), field(rows, rows[1], "position1"));
}
