#include "session/InstrumentSession.h"

#include "sim/launcher/SimulatedInstrument.h"
#include "tests/support/CellCommands.h"
#include "tests/support/FixedCalibrationFile.h"
#include "tests/support/WaitUntil.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <memory>

using testsupport::goLine;
using testsupport::positionsOf;

namespace {

// A session taken through the connection steps against the simulated instrument, without any
// window: identified, its information read, its delivered calibration file loaded.
class InstrumentSessionTest : public ::testing::Test {
protected:
    void connectTo(const QStringList &options)
    {
        const QString delivered = SimulatedInstrument::writeDeliveredCalibration(m_delivered.path());
        ASSERT_FALSE(delivered.isEmpty());
        m_instrument = std::make_unique<SimulatedInstrument>(options);
        ASSERT_TRUE(m_instrument->start()) << m_instrument->errorOutput().toStdString();
        m_session = std::make_unique<InstrumentSession>(PortLocator(m_instrument->serialDirectory()));

        ASSERT_TRUE(m_session->OpenPort(m_instrument->portName(), 5000));
        ASSERT_TRUE(testsupport::outcomeOf<bool>([&](auto done) { m_session->QueryIdentity(done); }));
        ASSERT_TRUE(m_session->IdentityMatches(QStringLiteral("Razir FM")));
        m_session->AcceptIdentifiedDevice();
        m_session->SetConnectedPort(m_instrument->portName(), 5000);
        InstrumentInformation information;
        information.identity = m_session->Identity();
        ASSERT_TRUE(readInfoSlot(0, information.model));
        ASSERT_TRUE(readInfoSlot(1, information.serial));
        ASSERT_TRUE(readInfoSlot(2, information.rangeText));
        m_session->StoreInformation(information, true);
        testsupport::FixedCalibrationFile chooser(delivered);
        ASSERT_TRUE(m_session->LoadCalibration(m_data.path() + u'/', chooser).loaded);
        m_session->EndConnectionSteps();
    }

    bool readInfoSlot(int slot, QString &value)
    {
        std::optional<bool> read;
        m_session->ReadInfoSlot(slot, [&](bool answered, const QString &text) {
            read = answered;
            value = text;
        });
        testsupport::waitUntil([&] { return read.has_value(); }, 10000);
        return read.value_or(false);
    }

    MoveResult move(double cwl, double fwhm)
    {
        return testsupport::outcomeOf<MoveResult>([&](auto done) { m_session->MoveToSetting(cwl, fwhm, done); });
    }

    const CalibrationCell &cell(double cwl, double fwhm) const
    {
        const CalibrationCell *found = m_session->Calibration().cellAt(cwl, fwhm);
        EXPECT_TRUE(found && found->valid) << cwl << " / " << fwhm;
        static const CalibrationCell none;
        return found ? *found : none;
    }

    QStringList commandsSince(qsizetype count) const
    {
        testsupport::processEventsFor(100);
        return m_instrument->receivedCommands().mid(count);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_delivered;
    std::unique_ptr<SimulatedInstrument> m_instrument;
    std::unique_ptr<InstrumentSession> m_session;
};

}

TEST_F(InstrumentSessionTest, OpenedAgainstTheInstrumentItKnowsTheInstrumentAndItsTable)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    EXPECT_TRUE(m_session->IsDeviceOpen());
    EXPECT_TRUE(m_session->InformationValid());
    EXPECT_TRUE(m_session->CalibrationValid());
    EXPECT_FALSE(m_session->IsBusy());
    EXPECT_FALSE(m_session->IsCommandInFlight());
    EXPECT_EQ(m_session->Information().model, QStringLiteral("F410"));
    EXPECT_EQ(m_session->Information().serial, QStringLiteral("VD2401150007"));
    EXPECT_EQ(m_session->ConnectedPortName(), m_instrument->portName());
    EXPECT_GT(m_session->Calibration().rowCount(), 0);
    EXPECT_EQ(m_instrument->receivedCommands(),
              (QStringList{QStringLiteral("?"), QStringLiteral("INFO 0"), QStringLiteral("INFO 1"),
                           QStringLiteral("INFO 2")}));

    m_session->Close();
    EXPECT_FALSE(m_session->IsDeviceOpen());
    EXPECT_FALSE(m_session->CalibrationValid());
    EXPECT_FALSE(move(500.0, 20.0).confirmed);
}

TEST_F(InstrumentSessionTest, SetMovesToTheTableCellAndKeepsTheConfirmedPositions)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    const CalibrationCell &target = cell(500.0, 20.0);
    const qsizetype before = m_instrument->receivedCommands().size();
    const MoveResult moved = move(500.0, 20.0);
    ASSERT_TRUE(moved.confirmed);
    EXPECT_EQ(moved.sent, std::optional<MotorPositionTriple>(positionsOf(target)));
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));

    // Values the table does not hold bit for bit move nothing, and no positions went out.
    for (const auto &[cwl, fwhm] : {std::pair{std::nextafter(500.0, 501.0), 20.0}, std::pair{500.0, 20.5},
                                    std::pair{500.05, 20.0}}) {
        SCOPED_TRACE(testing::Message() << cwl << " / " << fwhm);
        const MoveResult refused = move(cwl, fwhm);
        EXPECT_FALSE(refused.confirmed);
        EXPECT_FALSE(refused.sent.has_value());
    }
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
}

TEST_F(InstrumentSessionTest, ScanStepsMoveOneAfterAnotherWhileTheOperationHoldsTheInstrument)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("170")});
    ASSERT_TRUE(m_session->TryBeginDeviceOperation());
    EXPECT_FALSE(m_session->TryBeginDeviceOperation());
    const qsizetype before = m_instrument->receivedCommands().size();
    QStringList expected;
    for (const double cwl : {500.0, 501.0, 502.0}) {
        SCOPED_TRACE(cwl);
        ASSERT_TRUE(move(cwl, 10.0).confirmed);
        EXPECT_EQ(m_session->Positions(), positionsOf(cell(cwl, 10.0)));
        expected << goLine(cell(cwl, 10.0));
    }
    EXPECT_EQ(commandsSince(before), expected);
    EXPECT_TRUE(m_session->EndDeviceOperation());
    EXPECT_FALSE(m_session->EndDeviceOperation());
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

// Whatever is asked for while a slow move is on the line, by the same flow or by others, waits
// its turn: nothing reaches the instrument before the move's answer, and nothing is refused.
TEST_F(InstrumentSessionTest, CommandsAskedForDuringAMoveWaitTheirTurnAndAllComplete)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("300")});
    const CalibrationCell &target = cell(500.0, 20.0);
    const qsizetype before = m_instrument->receivedCommands().size();
    QStringList told;
    m_session->MoveToSetting(500.0, 20.0, [&](const MoveResult &result) {
        told << QStringLiteral("move %1").arg(result.confirmed);
    });
    EXPECT_TRUE(m_session->IsCommandInFlight());
    m_session->RefreshDevicePosition([&](bool answered) { told << QStringLiteral("probe %1").arg(answered); });
    m_session->SetBkenMode(false, [&](bool set) { told << QStringLiteral("bken %1").arg(set); });
    m_session->HomeDevice([&](bool homed) { told << QStringLiteral("home %1").arg(homed); });
    // The busy flag is the flows' lock, not the line's.
    EXPECT_TRUE(m_session->TryBeginDeviceOperation());

    ASSERT_TRUE(testsupport::waitUntil([&] { return told.size() == 4; }, 20000));
    EXPECT_EQ(told, (QStringList{QStringLiteral("move 1"), QStringLiteral("probe 1"), QStringLiteral("bken 1"),
                                 QStringLiteral("home 1")}));
    EXPECT_EQ(commandsSince(before), (QStringList{goLine(target), QStringLiteral("POS 3"), QStringLiteral("BKEN 0"),
                                                  QStringLiteral("HOME 3")}));
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    EXPECT_FALSE(m_session->IsCommandInFlight());
}

// A time-out fails only its own command; the read-back that follows tells where the filter is.
TEST_F(InstrumentSessionTest, MoveSlowerThanTheReplyTimeOutFailsAloneAndTheNextQueryReadsTheArrivedBand)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("400")});
    m_session->SetConnectedPort(m_instrument->portName(), 300);
    const CalibrationCell &target = cell(500.0, 20.0);
    std::optional<MoveResult> moved;
    std::optional<bool> probed;
    m_session->MoveToSetting(500.0, 20.0, [&](const MoveResult &result) { moved = result; });
    m_session->RefreshDevicePosition([&](bool answered) { probed = answered; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return probed.has_value(); }, 20000));
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(moved->confirmed);
    EXPECT_EQ(moved->sent, std::optional<MotorPositionTriple>(positionsOf(target)));
    EXPECT_TRUE(*probed);
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
    EXPECT_TRUE(m_session->IsDeviceOpen());
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}
