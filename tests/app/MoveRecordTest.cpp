#include "app/MoveRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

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
    return entry;
}

const moverecord::MoveContext kContext{QStringLiteral("F410"), QStringLiteral("VD2401150007"),
                                       QStringLiteral("F410_VD2401150007.csv")};

TEST(MoveRecordRow, HoldsTheMoveItsInstrumentAndItsOutcome)
{
    EXPECT_EQ(moverecord::fields(at(1, 9, 3600), remoteSet(), kContext),
              (QStringList{"2026-03-01T09:04:05.067+01:00", "remote", "set", "512.5", "20.0", "502.50", "522.50",
                           "1200", "3400", "5678", "F410", "VD2401150007", "F410_VD2401150007.csv", "OK",
                           "Successfully changed wavelength and FWHM."}));
    EXPECT_EQ(moverecord::fields(at(1, 9, 0), remoteSet(), kContext).first(), "2026-03-01T09:04:05.067+00:00");
    EXPECT_EQ(moverecord::fields(at(1, 9, -(5 * 3600 + 1800)), remoteSet(), kContext).first(),
              "2026-03-01T09:04:05.067-05:30");
    EXPECT_EQ(moverecord::header().size(), moverecord::fields(at(1, 9, 0), remoteSet(), kContext).size());
}

TEST(MoveRecordRow, RefusalWithoutMoveLeavesPositionsEmptyAndNamesTheCode)
{
    MoveRecordEntry refused = remoteSet();
    refused.source = MoveSource::Operator;
    refused.sentPositions.reset();
    refused.errorCode = "ERRSE03";
    refused.message = narrowtext::Text("Out of range. Please set [CWL] ") + narrowtext::kGreaterOrEqual + " 400.0";

    const QStringList row = moverecord::fields(at(1, 9, 0), refused, kContext);

    EXPECT_EQ(row.mid(1, 2), (QStringList{"operator", "set"}));
    EXPECT_EQ(row.mid(7, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(row.mid(13), (QStringList{"ERRSE03", QStringLiteral("Out of range. Please set [CWL] \u2265 400.0")}));
}

TEST(MoveRecordRow, ScanEndHasNoBand)
{
    MoveRecordEntry end;
    end.action = MoveAction::ScanEnd;
    end.errorCode = "NONE";
    end.message = "Scan aborted.";

    const QStringList row = moverecord::fields(at(1, 9, 0), end, moverecord::MoveContext{});

    EXPECT_EQ(row.mid(2), (QStringList{"scan end", "", "", "", "", "", "", "", "", "", "", "NONE", "Scan aborted."}));
}

TEST(MoveRecordCsv, QuotesOnlyWhatRfc4180Requires)
{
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

class MoveRecordFileTest : public ::testing::Test {
protected:
    QByteArray contentOf(const QString &name) const
    {
        QFile file(QDir(recordsFolder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    QString recordsFolder() const { return dataFolder.filePath(QStringLiteral("Records")); }

    QTemporaryDir dataFolder;
    const QByteArray header = moverecord::csvLine(moverecord::header());
};

TEST_F(MoveRecordFileTest, OneHeaderPerDayFileAndEveryRowOnDiskAtOnce)
{
    MoveRecordFile record(recordsFolder());

    EXPECT_FALSE(record.append(at(1, 23, 0), {"first"}));
    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "first\r\n");
    EXPECT_FALSE(record.append(at(1, 23, 0), {"second"}));
    EXPECT_FALSE(record.append(at(2, 0, 0), {"next day"}));

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "first\r\nsecond\r\n");
    EXPECT_EQ(contentOf("2026-03-02.csv"), header + "next day\r\n");
}

TEST_F(MoveRecordFileTest, LaterRunAppendsWithoutAnotherHeader)
{
    MoveRecordFile(recordsFolder()).append(at(1, 9, 0), {"run one"});

    MoveRecordFile(recordsFolder()).append(at(1, 10, 0), {"run two"});

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "run one\r\nrun two\r\n");
}

TEST_F(MoveRecordFileTest, RowCutShortIsEndedBeforeTheNext)
{
    QDir().mkpath(recordsFolder());
    QFile cut(QDir(recordsFolder()).filePath(QStringLiteral("2026-03-01.csv")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(header + "half a r");
    cut.close();

    MoveRecordFile(recordsFolder()).append(at(1, 9, 0), {"whole"});

    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "half a r\r\nwhole\r\n");
}

// Tests run as root, whom permissions do not stop; a file where the folder belongs stands for
// a folder that cannot be written, and the system's always-full device for a full disk.
TEST_F(MoveRecordFileTest, FolderThatCannotBeMadeGivesOneNoticeUntilARowIsWrittenAgain)
{
    QFile blocker(recordsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MoveRecordFile record(recordsFolder());

    const std::optional<QString> first = record.append(at(1, 9, 0), {"a"});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->contains(QDir::toNativeSeparators(recordsFolder()))) << first->toStdString();
    EXPECT_EQ(record.append(at(1, 9, 0), {"b"}), QString());

    ASSERT_TRUE(QFile::remove(recordsFolder()));
    EXPECT_FALSE(record.append(at(1, 9, 0), {"c"}));
    EXPECT_EQ(contentOf("2026-03-01.csv"), header + "c\r\n");
    blocker.setFileName(QDir(recordsFolder()).filePath(QStringLiteral("2026-03-02.csv")));
    ASSERT_TRUE(QDir().mkpath(blocker.fileName()));
    EXPECT_TRUE(record.append(at(2, 9, 0), {"d"}));
}

TEST_F(MoveRecordFileTest, FullDiskGivesANoticeNamingTheFile)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no always-full device here";
    QDir().mkpath(recordsFolder());
    const QString dayFile = QDir(recordsFolder()).filePath(QStringLiteral("2026-03-01.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dayFile));
    MoveRecordFile record(recordsFolder());

    const std::optional<QString> notice = record.append(at(1, 9, 0), {"a"});

    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->contains(QStringLiteral("2026-03-01.csv"))) << notice->toStdString();
    EXPECT_EQ(record.append(at(1, 9, 0), {"b"}), QString());
}

}
