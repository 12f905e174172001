/*
 * Feeds hand-made move entries to a RunRecordFile and reads back, as raw bytes, the CSV and header
 * files it leaves in a temporary folder. A test tells take a run or scan start, then steps, then
 * an end. The record holds a step back until a later event tells when its band was left: the next
 * step, the end, or a bandLeft call. take and bandLeft answer with an optional notice, which the
 * tests expect to be empty except where a folder or file cannot be written.
 */
#include "app/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// The settle time is left out here, so a run started with this context has an empty settle_ms cell
// in its rows.
const moverecord::MoveContext kContext{QStringLiteral("F410"), QStringLiteral("VD2401150007"),
                                       QStringLiteral("F410_VD2401150007.csv")};
// A timed run's start also tells its settle time.
const moverecord::MoveContext kRunStartContext{QStringLiteral("F410"), QStringLiteral("VD2401150007"),
                                               QStringLiteral("F410_VD2401150007.csv"), 50};

// A fixed offset of 3600 s keeps the expected file name the same in whatever time zone the test
// machine runs. The name uses the wall clock of this value, 09:04:05.067, not its UTC time of
// 08:04:05.067.
QDateTime startTime()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 4, 5, 67), QTimeZone(3600));
}

// Makes the entry of one finished step. With an empty confirmedUs it stands for a step the
// instrument never confirmed: it gets an error code and no reported positions. The edges are half
// the width to either side of the centre, so 500 and 10 give 495 and 505.
MoveRecordEntry step(MoveAction action, int index, double cwl, double fwhm, std::int64_t sentUs,
                     std::optional<std::int64_t> confirmedUs)
{
    MoveRecordEntry entry = MoveRecordEntry::asked(MoveSource::Remote, action,
                                                   BandValues{cwl, fwhm, cwl - fwhm / 2, cwl + fwhm / 2});
    entry.index = index;
    // Three different multiples of the index let a row show both a swapped column and a mixed-up
    // step: index 2 gives 20, 40 and 60.
    entry.sentPositions = MotorPositionTriple{index * 10, index * 20, index * 30};
    entry.sentAtUs = sentUs;
    entry.confirmedAtUs = confirmedUs;
    if (confirmedUs)
        entry.reportedPositions = entry.sentPositions;
    else
        entry.errorCode = "ERRDV05";
    return entry;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Each test gets a fresh folder and a fresh record. The fixture does not make Records/runs itself,
// and files() gives an empty list for a folder that does not exist, so "no files" also covers "no
// folder".
class RunRecordTest : public ::testing::Test {
protected:
    QString runsFolder() const { return data.filePath(QStringLiteral("Records/runs")); }
    QStringList files() const { return QDir(runsFolder()).entryList(QDir::Files, QDir::Name); }

    // Must stay declared before record: members are initialised in this order, and the initialiser
    // of record calls runsFolder(), which reads data.
    QTemporaryDir data;
    RunRecordFile record{runsFolder()};
};

}

TEST(RunRecordNames, FileStemIsTheStartAndTheInstrument)
{
    // The milliseconds are padded to three digits, 67 becoming 067, so that names sort by time.
    EXPECT_EQ(runrecord::fileStem(startTime(), "F410", "VD2401150007"), "20260301-090405-067_F410_VD2401150007");
}

TEST(RunRecordNames, HeaderFragmentNamesEachBandsCentreAndWidth)
{
    // Centres and widths come out with one decimal, and the edges are not named. An empty band
    // list still gives all three lines, with empty braces.
    EXPECT_EQ(runrecord::enviFragment({{500.0, 10.0, 495.0, 505.0}, {512.5, 20.0, 502.5, 522.5}}),
              "wavelength units = nm\nwavelength = {500.0, 512.5}\nfwhm = {10.0, 20.0}\n");
    EXPECT_EQ(runrecord::enviFragment({}), "wavelength units = nm\nwavelength = {}\nfwhm = {}\n");
}

// Each row is written once its band was left: the next move went out, or the run ended.
TEST_F(RunRecordTest, RowPerBandWithItsTimesAndTheHeaderOfTheConfirmedBands)
{
    // No path is known until the first row makes a file; the start alone does not make one.
    EXPECT_TRUE(record.latestFilePath().isEmpty());
    EXPECT_FALSE(
        record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunStart), startTime(), kRunStartContext));
    // The steps carry kContext, which has no settle time, yet the rows below say 50: the settle
    // time is the one told at the run's start.
    record.take(step(MoveAction::RunStep, 1, 500.0, 10.0, 1772355845000500, 1772355845010700), startTime(), kContext);
    record.take(step(MoveAction::RunStep, 2, 600.0, 20.0, 1772355845110000, 1772355845125000), startTime(), kContext);
    record.take(step(MoveAction::RunStep, 3, 650.0, 20.0, 1772355845225000, std::nullopt), startTime(), kContext);
    // Read before the end is taken, because the end clears openFilePath. latestFilePath goes on
    // naming the finished file.
    const QString path = record.openFilePath();
    EXPECT_TRUE(path.endsWith("/20260301-090405-067_F410_VD2401150007.csv")) << path.toStdString();
    EXPECT_EQ(record.latestFilePath(), path);
    MoveRecordEntry end = MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunEnd);
    end.errorCode = "ERRDV05";
    EXPECT_FALSE(record.take(end, startTime(), kContext));
    EXPECT_TRUE(record.openFilePath().isEmpty());
    EXPECT_EQ(record.latestFilePath(), path);

    const QList<QByteArray> lines = contentOf(path).split('\n');
    // One header line, three rows and the empty piece after the last newline make five.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "index,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,sent_ms,confirmed_ms,left_ms,"
                        "outcome,calibration_file,settle_ms,reported_position1,reported_position2,reported_position3\r");
    // Times are cut, not rounded, from microseconds to milliseconds: a confirmation at ...010700
    // us is written as ...010. The left time ...110 is the moment step 2 was sent.
    EXPECT_EQ(lines[1], "1,500.0,10.0,495.00,505.00,10,20,30,1772355845000,1772355845010,1772355845110,OK,"
                        "F410_VD2401150007.csv,50,10,20,30\r");
    EXPECT_EQ(lines[2], "2,600.0,20.0,590.00,610.00,20,40,60,1772355845110,1772355845125,1772355845225,OK,"
                        "F410_VD2401150007.csv,50,20,40,60\r");
    // The two commas at the end are the empty confirmed_ms cell of a step that was never
    // confirmed.
    EXPECT_TRUE(lines[3].startsWith("3,650.0,20.0,640.00,660.00,30,60,90,1772355845225,,")) << lines[3].toStdString();
    // The run's end is timed by when it was told.
    EXPECT_TRUE(lines[3].endsWith(QByteArray::number(startTime().toMSecsSinceEpoch()) +
                                  ",ERRDV05,F410_VD2401150007.csv,50,,,\r"))
        << lines[3].toStdString();
    // Cutting the four characters of ".csv" gives the shared stem. The 650 nm band is missing from
    // the fragment because its step was not confirmed.
    EXPECT_EQ(contentOf(path.chopped(4) + ".hdr"),
              "wavelength units = nm\nwavelength = {500.0, 600.0}\nfwhm = {10.0, 20.0}\n");
}

// A step confirmed only after its time ran out keeps its failure; its row tells when and where
// the late confirmation came, and the header fragment names only the bands the run held.
TEST_F(RunRecordTest, LateConfirmedStepKeepsItsFailureAndStaysOutOfTheHeaderFragment)
{
    record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::ScanStart), startTime(), kContext);
    record.take(step(MoveAction::ScanStep, 1, 500.0, 10.0, 1772355845000500, 1772355845010700), startTime(), kContext);
    MoveRecordEntry late = step(MoveAction::ScanStep, 2, 600.0, 20.0, 1772355845110000, std::nullopt);
    late.errorCode = "ERRSC22";
    // The last position is 61 where 60 was sent, so the row proves that it shows the reported
    // positions and not a copy of the sent ones.
    late.takeLateConfirmation({1772355848200000, MotorPositionTriple{20, 40, 61}});
    record.take(late, startTime(), kContext);
    // Taking step 2 wrote the row of step 1 and so opened the file; after the end this path would
    // be empty.
    const QString path = record.openFilePath();
    record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::ScanEnd), startTime(), kContext);

    const QList<QByteArray> lines = contentOf(path).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith("2,600.0,20.0,590.00,610.00,20,40,60,1772355845110,1772355848200,"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",ERRSC22,F410_VD2401150007.csv,,20,40,61\r")) << lines[2].toStdString();
    EXPECT_EQ(contentOf(path.chopped(4) + ".hdr"), "wavelength units = nm\nwavelength = {500.0}\nfwhm = {10.0}\n");
}

TEST_F(RunRecordTest, ScansAreRecordedTooAndEachRunHasAFileOfItsOwn)
{
    // Both scans have the same start time and instrument, so they come to the same stem. The
    // second must not write over the first and gets "-2" before the extension, on the header file
    // as well.
    for (int run = 0; run < 2; ++run) {
        record.take(MoveRecordEntry::asked(MoveSource::Operator, MoveAction::ScanStart), startTime(), kContext);
        record.take(step(MoveAction::ScanStep, 1, 500.0, 10.0, 1000, 2000), startTime(), kContext);
        record.take(MoveRecordEntry::asked(MoveSource::Operator, MoveAction::ScanEnd), startTime(), kContext);
    }
    // The "-2" names come first because '-' sorts before '.'.
    EXPECT_EQ(files(), (QStringList{"20260301-090405-067_F410_VD2401150007-2.csv",
                                    "20260301-090405-067_F410_VD2401150007-2.hdr",
                                    "20260301-090405-067_F410_VD2401150007.csv",
                                    "20260301-090405-067_F410_VD2401150007.hdr"}));
    EXPECT_TRUE(record.latestFilePath().endsWith("/20260301-090405-067_F410_VD2401150007-2.csv"));
    // A scan has no settle time.
    EXPECT_TRUE(contentOf(record.latestFilePath()).endsWith(",OK,F410_VD2401150007.csv,,10,20,30\r\n"));
}

TEST_F(RunRecordTest, MovesOutsideARunWriteNothing)
{
    // No start was taken before these, so there is no run for them to belong to, although both are
    // confirmed moves.
    record.take(step(MoveAction::ListStep, 1, 500.0, 10.0, 1000, 2000), startTime(), kContext);
    record.take(step(MoveAction::Set, 0, 500.0, 10.0, 1000, 2000), startTime(), kContext);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(RunRecordTest, FolderThatCannotBeMadeIsToldOncePerRun)
{
    QDir().mkpath(data.filePath(QStringLiteral("Records")));
    // A plain file takes the name of the runs folder, so making that folder fails whatever rights
    // the test runs with.
    QFile blocker(runsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<QString> notice =
        record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunStart), startTime(), kContext);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->startsWith("Run record not written: ")) << notice->toStdString();
    // The start already told the failure. The step and the end of the same run stay silent, so the
    // operator is not told again for each band.
    EXPECT_FALSE(record.take(step(MoveAction::RunStep, 1, 500.0, 10.0, 1000, 2000), startTime(), kContext));
    EXPECT_FALSE(record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunEnd), startTime(), kContext));
}

// The row is on disk the moment the next GO went out, before that move's own entry arrives.
TEST_F(RunRecordTest, RowIsWrittenAsSoonAsItsBandIsLeft)
{
    record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunStart), startTime(), kContext);
    record.take(step(MoveAction::RunStep, 1, 500.0, 10.0, 1772355845000500, 1772355845010700), startTime(), kContext);
    EXPECT_TRUE(files().isEmpty()) << "no row is due while the band is held";
    // Tells the time at which the band was left: ...110300 us, written as ...110 in the row.
    EXPECT_FALSE(record.bandLeft(1772355845110300));
    const QString path = record.openFilePath();
    ASSERT_FALSE(path.isEmpty());
    const QList<QByteArray> lines = contentOf(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "1,500.0,10.0,495.00,505.00,10,20,30,1772355845000,1772355845010,1772355845110,OK,"
                        "F410_VD2401150007.csv,,10,20,30\r");

    // This step was sent at the time bandLeft was told. Its entry must not write the row of band 1
    // a second time, so the file ends with a header, two rows and the empty last piece.
    record.take(step(MoveAction::RunStep, 2, 600.0, 20.0, 1772355845110300, 1772355845125000), startTime(), kContext);
    record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunEnd), startTime(), kContext);
    const QList<QByteArray> ended = contentOf(path).split('\n');
    ASSERT_EQ(ended.size(), 4) << "each band once";
    EXPECT_TRUE(ended[2].startsWith("2,600.0,20.0,")) << ended[2].toStdString();
}

// A scan the rules refused, and a run stopped before its first move, left no band: no file, no
// header fragment.
TEST_F(RunRecordTest, RunThatLeftNoBandLeavesNoFile)
{
    // A start that carries an error code is a refused one. Repeating it shows that refusals do not
    // pile up files or notices.
    MoveRecordEntry refused = MoveRecordEntry::asked(MoveSource::Remote, MoveAction::ScanStart);
    refused.errorCode = "ERRSC06";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(record.take(refused, startTime(), kContext));
    EXPECT_TRUE(files().isEmpty());

    record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunStart), startTime(), kContext);
    MoveRecordEntry aborted = MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunEnd);
    aborted.errorCode = "NONE";
    EXPECT_FALSE(record.take(aborted, startTime(), kContext));
    EXPECT_TRUE(files().isEmpty());
}

#ifdef Q_OS_UNIX
// A disk that takes no more bytes: the file made for the first row holds nothing and goes again,
// and the failure is told once.
TEST_F(RunRecordTest, FileWhoseFirstRowCannotBeWrittenIsTakenAway)
{
    // Limits the size of files this process writes while an object of it lives, and puts both the
    // limit and the signal handler back afterwards, so later tests can write again.
    struct FileSizeLimit {
        FileSizeLimit()
        {
            getrlimit(RLIMIT_FSIZE, &saved);
            // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored,
            // it lets the write fail with an error the record can handle, so it has to be in place
            // before the limit is set.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            // Sixteen bytes are fewer than the column header line needs. Only the soft limit is
            // lowered; with the hard limit untouched, the destructor may raise it again.
            limit.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit saved{};
        void (*previousHandler)(int) = nullptr;
    };
    // The folder exists beforehand, so the failure comes from writing the file and not from making
    // its folder.
    QDir().mkpath(runsFolder());
    std::optional<QString> notice;
    {
        // The limit counts for the whole process, so the block ends it before the results are
        // checked.
        const FileSizeLimit full;
        record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunStart), startTime(), kContext);
        record.take(step(MoveAction::RunStep, 1, 500.0, 10.0, 1000, 2000), startTime(), kContext);
        // The first row falls due here, so this is the call that meets the full disk and returns
        // the notice. The step and the end after it stay silent.
        notice = record.bandLeft(3000);
        EXPECT_FALSE(record.take(step(MoveAction::RunStep, 2, 510.0, 10.0, 3000, 4000), startTime(), kContext));
        EXPECT_FALSE(record.take(MoveRecordEntry::asked(MoveSource::Remote, MoveAction::RunEnd), startTime(), kContext));
    }
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->startsWith("Run record not written: ")) << notice->toStdString();
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
}
#endif
