#include "app/MoveRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A time in March 2026 with minutes, seconds and milliseconds fixed. The offset is given as well,
// so the results do not depend on the time zone of the machine.
QDateTime at(int day, int hour, int offsetSeconds)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 4, 5, 67), QTimeZone(offsetSeconds));
}

MoveRecordEntry remoteSet()
{
    MoveRecordEntry entry;
    entry.source = MoveSource::Remote;
    entry.action = MoveAction::Set;
    entry.band = BandValues{512.5, 20.0, 502.5, 522.5};
    entry.sentPositions = MotorPositionTriple{1200, 3400, 5678};
    entry.message = "Successfully changed wavelength and FWHM.";
    entry.sentAtUs = 1772355845055999;
    entry.confirmedAtUs = 1772355845066001;
    entry.settledAtUs = 1772355845116002;
    entry.reportedPositions = MotorPositionTriple{1200, 3400, 5677};
    return entry;
}

// These three texts fill the columns after the motor positions, in this order.
const moverecord::MoveContext kContext{QStringLiteral("F410"), QStringLiteral("VD2401150007"),
                                       QStringLiteral("F410_VD2401150007.csv")};

TEST(MoveRecordRow, HoldsTheMoveItsInstrumentAndItsOutcome)
{
    EXPECT_EQ(moverecord::fields(at(1, 9, 3600), remoteSet(), kContext),
              (QStringList{"2026-03-01 09:04:05.067", "remote", "set", "512.5", "20.0", "502.50", "522.50", "1200",
                           "3400", "5678", "F410", "VD2401150007", "F410_VD2401150007.csv", "OK",
                           "Successfully changed wavelength and FWHM.", "+01:00", "1772355845055",
                           "1772355845066", "1200", "3400", "5677", "1772355845116"}));
    EXPECT_EQ(moverecord::header().size(), moverecord::fields(at(1, 9, 0), remoteSet(), kContext).size());
}

// The time is local, the offset in a column of its own, so a spreadsheet reads the time as one.
TEST(MoveRecordRow, TimeIsLocalAndItsOffsetFromUtcStandsInAColumnOfItsOwn)
{
    const QStringList header = moverecord::header();
    const qsizetype offsetColumn = header.indexOf("utc_offset");
    const struct {
        int offsetSeconds;
        const char *offset;
    } cases[] = {{0, "+00:00"}, {3600, "+01:00"}, {-(5 * 3600 + 1800), "-05:30"}, {13 * 3600 + 2700, "+13:45"}};
    for (const auto &c : cases) {
        const QStringList row = moverecord::fields(at(1, 23, c.offsetSeconds), remoteSet(), kContext);
        EXPECT_EQ(row.first(), "2026-03-01 23:04:05.067") << c.offset;
        EXPECT_EQ(row.at(offsetColumn), c.offset);
    }
    EXPECT_EQ(header.first(), "time");
    // The move's times came after the offset column and stand after it, so older readers keep their columns.
    EXPECT_EQ(header.mid(offsetColumn), (QStringList{"utc_offset", "sent_ms", "confirmed_ms", "reported_position1",
                                                     "reported_position2", "reported_position3", "settled_ms"}));
}

TEST(MoveRecordRow, RefusalWithoutMoveLeavesPositionsEmptyAndNamesTheCode)
{
    MoveRecordEntry refused = remoteSet();
    refused.source = MoveSource::Operator;
    refused.sentPositions.reset();
    refused.sentAtUs.reset();
    refused.confirmedAtUs.reset();
    refused.settledAtUs.reset();
    refused.reportedPositions.reset();
    refused.errorCode = "ERRSE03";
    refused.message = narrowtext::Text("Out of range. Please set [CWL] ") + narrowtext::kGreaterOrEqual + " 400.0";

    const QStringList row = moverecord::fields(at(1, 9, 0), refused, kContext);

    EXPECT_EQ(row.mid(1, 2), (QStringList{"operator", "set"}));
    EXPECT_EQ(row.mid(7, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(row.mid(13),
              (QStringList{"ERRSE03", QStringLiteral("Out of range. Please set [CWL] \u2265 400.0"), "+00:00", "", "",
                           "", "", "", ""}));
}

// The move failed when its time ran out; the instrument's later confirmation is recorded beside
// that outcome, which it does not change.
TEST(MoveRecordRow, LateConfirmationKeepsTheFailureAndAddsWhenAndWhereItCame)
{
    MoveResult timedOut;
    timedOut.sent = MotorPositionTriple{1200, 3400, 5678};
    timedOut.sentAtUs = 1772355845055999;
    timedOut.answeredAtUs = 1772355846056000;
    timedOut.lateReplyAwaited = true;
    MoveRecordEntry entry =
        MoveRecordEntry::asked(MoveSource::Remote, MoveAction::Set, BandValues{512.5, 20.0, 502.5, 522.5});
    entry.takeMove(timedOut);
    entry.errorCode = "ERRDV04";
    entry.message = "Failed to change wavelength and FWHM.";
    EXPECT_TRUE(entry.lateReplyAwaited);

    const QStringList header = moverecord::header();
    const QStringList unconfirmed = moverecord::fields(at(1, 9, 0), entry, kContext);
    EXPECT_EQ(unconfirmed.at(header.indexOf("confirmed_ms")), "");
    EXPECT_EQ(unconfirmed.mid(header.indexOf("reported_position1"), 3), (QStringList{"", "", ""}));

    entry.takeLateConfirmation({1772355849000123, MotorPositionTriple{1200, 3400, 5678}});
    const QStringList row = moverecord::fields(at(1, 9, 0), entry, kContext);
    EXPECT_EQ(row.at(header.indexOf("outcome")), "ERRDV04");
    EXPECT_EQ(row.at(header.indexOf("sent_ms")), "1772355845055");
    EXPECT_EQ(row.at(header.indexOf("confirmed_ms")), "1772355849000");
    EXPECT_EQ(row.mid(header.indexOf("reported_position1"), 3), (QStringList{"1200", "3400", "5678"}));
}

TEST(MoveRecordRow, ScanEndHasNoBand)
{
    MoveRecordEntry end;
    end.action = MoveAction::ScanEnd;
    end.errorCode = "NONE";
    end.message = "Scan aborted.";

    const QStringList row = moverecord::fields(at(1, 9, 0), end, moverecord::MoveContext{});

    EXPECT_EQ(row.mid(2), (QStringList{"scan end", "", "", "", "", "", "", "", "", "", "", "NONE", "Scan aborted.",
                                       "+00:00", "", "", "", "", "", ""}));
}

TEST(MoveRecordCsv, QuotesOnlyWhatRfc4180Requires)
{
    // A comma, a quote, a CR or an LF puts a field in quotes, and a quote inside is doubled. Empty
    // fields stay bare, and other characters are written as UTF-8 without quotes.
    const struct {
        QStringList fields;
        QByteArray line;
    } cases[] = {
        {{"a", "b"}, "a,b\r\n"},
        {{"", ""}, ",\r\n"},
        {{"1,5"}, "\"1,5\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
        {{"bare\nLF"}, "\"bare\nLF\"\r\n"},
        {{QStringLiteral("\u2264 700.0")}, "\xE2\x89\xA4 700.0\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(moverecord::csvLine(c.fields), c.line) << c.fields.join(u'|').toStdString();
}

// Offers paths and the expected file header but does not create the Records folder, so a test
// without mkpath also shows that MoveRecordFile creates it.
class MoveRecordFileTest : public ::testing::Test {
protected:
    QByteArray contentOf(const QString &name) const
    {
        QFile file(QDir(recordsFolder()).filePath(name));
        // A missing file gives a text of its own, so it cannot be mistaken for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    QString recordsFolder() const { return dataFolder.filePath(QStringLiteral("Records")); }
    QString dayFile(const char *name) const { return QDir(recordsFolder()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir dataFolder;
    // What a new file begins with.
    const QByteArray header = QByteArray(moverecord::kByteOrderMark) + moverecord::csvLine(moverecord::header());
};

TEST_F(MoveRecordFileTest, OneHeaderPerDayFileAndEveryRowOnDiskAtOnce)
{
    MoveRecordFile record(recordsFolder());

    // EXPECT_FALSE on the optional means that it holds no value, i.e. the row was written.
    EXPECT_FALSE(record.append(at(1, 23, 0), {"first"}));
    // Read while record is still alive, so the row must have left the program's buffers by the
    // time append() returns.
    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "first\r\n");
    EXPECT_FALSE(record.append(at(1, 23, 0), {"second"}));
    EXPECT_FALSE(record.append(at(2, 0, 0), {"next day"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "first\r\nsecond\r\n");
    EXPECT_EQ(contentOf("2026-03-02.csv"), header + "next day\r\n");
}

TEST_F(MoveRecordFileTest, LaterRunAppendsWithoutAnotherHeader)
{
    // The temporary object is gone at the end of the statement, so the next one has to find out
    // from the file alone that the header is already there.
    MoveRecordFile(recordsFolder()).append(at(1, 9, 0), {"run one"});

    MoveRecordFile(recordsFolder()).append(at(1, 10, 0), {"run two"});

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "run one\r\nrun two\r\n");
}

TEST_F(MoveRecordFileTest, RowCutShortIsEndedBeforeTheNext)
{
    QDir().mkpath(recordsFolder());
    QFile cut(QDir(recordsFolder()).filePath(QStringLiteral("2026-03-01.csv")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // No line end after the last bytes, as when a run stops in the middle of a write. Without a
    // line break of its own, the next row would join this one.
    cut.write(header + "half a r");
    cut.close();

    MoveRecordFile(recordsFolder()).append(at(1, 9, 0), {"whole"});

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "half a r\r\nwhole\r\n");
}

// Tests run as root, whom permissions do not stop; a file where the folder belongs stands for
// a folder that cannot be written.
TEST_F(MoveRecordFileTest, FolderThatCannotBeMadeGivesOneNoticeUntilARowIsWrittenAgain)
{
    QFile blocker(recordsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MoveRecordFile record(recordsFolder());

    const std::optional<QString> first = record.append(at(1, 9, 0), {"a"});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->contains(QDir::toNativeSeparators(recordsFolder()))) << first->toStdString();
    // Holds a value, but an empty one: the row failed again and the user has already been told. A
    // result without a value would not equal QString().
    EXPECT_EQ(record.append(at(1, 9, 0), {"b"}), QString());

    // With the obstacle gone the next row is written, and the rows lost before it are not made up
    // for.
    ASSERT_TRUE(QFile::remove(recordsFolder()));
    EXPECT_FALSE(record.append(at(1, 9, 0), {"c"}));
    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "c\r\n");
    blocker.setFileName(QDir(recordsFolder()).filePath(QStringLiteral("2026-03-02.csv")));
    // A folder now stands where the next day's file belongs, so append() fails again, this time at
    // the file instead of its folder.
    ASSERT_TRUE(QDir().mkpath(blocker.fileName()));
    EXPECT_TRUE(record.append(at(2, 9, 0), {"d"}));
}

// The system's always-full device stands for a full disk.
TEST_F(MoveRecordFileTest, FullDiskGivesANoticeNamingTheFileAndTheCause)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no always-full device here";
    QDir().mkpath(recordsFolder());
    // The day's file is a link to the device: it opens normally, and the failure comes only with
    // the writing.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dayFile("2026-03-01.csv")));
    MoveRecordFile record(recordsFolder());

    const std::optional<QString> notice = record.append(at(1, 9, 0), {"a"});

    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->contains(QStringLiteral("2026-03-01.csv"))) << notice->toStdString();
    EXPECT_TRUE(notice->contains(QStringLiteral("No space left on device"))) << notice->toStdString();
    EXPECT_EQ(record.append(at(1, 9, 0), {"b"}), QString());
}

TEST_F(MoveRecordFileTest, DayFileDeletedMidRunIsMadeAgainAndKeepsEveryLaterRow)
{
    MoveRecordFile record(recordsFolder());
    ASSERT_FALSE(record.append(at(1, 9, 0), {"before"}));

    // On Linux a file can be deleted while it is open, and writes to the old handle would still
    // succeed without leaving anything in the folder. append() must notice this and begin a new
    // file, header included.
    ASSERT_TRUE(QFile::remove(dayFile("2026-03-01.csv")));
    EXPECT_FALSE(record.append(at(1, 9, 0), {"after"}));
    EXPECT_FALSE(record.append(at(1, 9, 0), {"later"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "after\r\nlater\r\n");
}

TEST_F(MoveRecordFileTest, FolderMovedAwayMidRunIsMadeAgainAndTheMovedFileKeepsItsRows)
{
    MoveRecordFile record(recordsFolder());
    ASSERT_FALSE(record.append(at(1, 9, 0), {"before"}));
    const QString moved = dataFolder.filePath(QStringLiteral("Records-old"));
    // An open file keeps its handle through a rename, so a record that simply went on writing
    // would add its rows to the moved file.
    ASSERT_TRUE(QDir().rename(recordsFolder(), moved));

    EXPECT_FALSE(record.append(at(1, 9, 0), {"after"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "after\r\n");
    QFile old(QDir(moved).filePath(QStringLiteral("2026-03-01.csv")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), header + "before\r\n");
}

TEST_F(MoveRecordFileTest, FolderReplacedByAFileMidRunGivesANoticeThatSaysSo)
{
    MoveRecordFile record(recordsFolder());
    ASSERT_FALSE(record.append(at(1, 9, 0), {"before"}));
    ASSERT_TRUE(QDir(recordsFolder()).removeRecursively());
    QFile blocker(recordsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const std::optional<QString> notice = record.append(at(1, 9, 0), {"after"});

    ASSERT_TRUE(notice);
    // The full text is compared because the cause differs from the other failures: the folder
    // existed at the first row and was replaced later.
    EXPECT_EQ(*notice, QStringLiteral("Record of moves not written: %1 (a file stands where the folder belongs).")
                           .arg(QDir::toNativeSeparators(recordsFolder())));
}

// A day's file written by a version with other columns is left whole; the rows go on in a
// file of their own beside it, so no file mixes two sets of columns.
TEST_F(MoveRecordFileTest, DayFileOfOtherColumnsIsLeftAndTheRowsGoToTheNextPart)
{
    QDir().mkpath(recordsFolder());
    const QByteArray older = "time,source\r\n2026-03-01T08:00:00.000+00:00,operator\r\n";
    QFile file(dayFile("2026-03-01.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(older);
    file.close();

    MoveRecordFile record(recordsFolder());
    EXPECT_FALSE(record.append(at(1, 9, 0), {"new"}));
    // A second object takes the part of a later run. It has to pass over the old file and find the
    // columns of the _2 file fitting, rather than start a third.
    EXPECT_FALSE(MoveRecordFile(recordsFolder()).append(at(1, 10, 0), {"next run"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), older);
    EXPECT_EQ(contentOf("2026-03-01_2.csv"), header + "new\r\nnext run\r\n");
}

TEST_F(MoveRecordFileTest, FileWithoutTheMarkButWithTheseColumnsIsAppendedTo)
{
    QDir().mkpath(recordsFolder());
    // The same header without the byte order mark, as after an editor saved the file without it.
    // The columns decide, so the rows go on here, and neither a mark nor a second header is added.
    const QByteArray unmarked = moverecord::csvLine(moverecord::header()) + "earlier\r\n";
    QFile file(dayFile("2026-03-01.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(unmarked);
    file.close();

    EXPECT_FALSE(MoveRecordFile(recordsFolder()).append(at(1, 9, 0), {"later"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), unmarked + "later\r\n");
}

}
