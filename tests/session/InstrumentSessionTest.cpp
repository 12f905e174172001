#include "session/InstrumentSession.h"

#include "sim/launcher/SimulatedInstrument.h"
#include "tests/support/CellCommands.h"
#include "tests/support/FixedCalibrationFile.h"
#include "tests/support/WaitUntil.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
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
        ASSERT_TRUE(m_session->QueryIdentity());
        ASSERT_TRUE(m_session->IdentityMatches(QStringLiteral("Razir FM")));
        m_session->AcceptIdentifiedDevice();
        m_session->SetConnectedPort(m_instrument->portName(), 5000);
        InstrumentInformation information;
        information.identity = m_session->Identity();
        ASSERT_TRUE(m_session->ReadInfoSlot(0, information.model));
        ASSERT_TRUE(m_session->ReadInfoSlot(1, information.serial));
        ASSERT_TRUE(m_session->ReadInfoSlot(2, information.rangeText));
        m_session->StoreInformation(information, true);
        testsupport::FixedCalibrationFile chooser(delivered);
        ASSERT_TRUE(m_session->LoadCalibration(m_data.path() + u'/', chooser).loaded);
        m_session->EndConnectionSteps();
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
    EXPECT_GT(m_session->Calibration().rowCount, 0);
    EXPECT_EQ(m_instrument->receivedCommands(),
              (QStringList{QStringLiteral("?"), QStringLiteral("INFO 0"), QStringLiteral("INFO 1"),
                           QStringLiteral("INFO 2")}));

    m_session->Close();
    EXPECT_FALSE(m_session->IsDeviceOpen());
    EXPECT_FALSE(m_session->CalibrationValid());
    EXPECT_FALSE(m_session->MoveToSetting(500.0, 20.0));
}

TEST_F(InstrumentSessionTest, SetMovesToTheTableCellAndKeepsTheConfirmedPositions)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    const CalibrationCell &target = cell(500.0, 20.0);
    const qsizetype before = m_instrument->receivedCommands().size();
    ASSERT_TRUE(m_session->MoveToSetting(500.0, 20.0));
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));

    // Values the table does not hold bit for bit move nothing.
    for (const auto &[cwl, fwhm] : {std::pair{std::nextafter(500.0, 501.0), 20.0}, std::pair{500.0, 20.5},
                                    std::pair{500.05, 20.0}}) {
        SCOPED_TRACE(testing::Message() << cwl << " / " << fwhm);
        EXPECT_FALSE(m_session->MoveToSetting(cwl, fwhm));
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
        ASSERT_TRUE(m_session->MoveToSetting(cwl, 10.0));
        EXPECT_EQ(m_session->Positions(), positionsOf(cell(cwl, 10.0)));
        expected << goLine(cell(cwl, 10.0));
    }
    EXPECT_EQ(commandsSince(before), expected);
    EXPECT_TRUE(m_session->EndDeviceOperation());
    EXPECT_FALSE(m_session->EndDeviceOperation());
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

// Inside a slow move's wait, as a click or a remote request handled there would: a probe
// answers without sending, no operation may begin, and a command forced through is refused.
TEST_F(InstrumentSessionTest, WhileAMoveAwaitsItsAnswerNothingElseReachesTheLine)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("300")});
    const CalibrationCell &target = cell(500.0, 20.0);
    struct InsideTheWait {
        bool inFlight = false;
        bool probeAnswered = false;
        bool operationBegun = true;
        bool homed = true;
        bool bkenSet = true;
    } inside;
    QTimer::singleShot(200, [&] {
        inside.inFlight = m_session->IsCommandInFlight();
        inside.probeAnswered = m_session->RefreshDevicePosition();
        inside.operationBegun = m_session->TryBeginDeviceOperation();
        inside.homed = m_session->HomeDevice();
        inside.bkenSet = m_session->SetBkenMode(false);
    });
    const qsizetype before = m_instrument->receivedCommands().size();
    ASSERT_TRUE(m_session->MoveToSetting(500.0, 20.0));

    EXPECT_TRUE(inside.inFlight);
    EXPECT_TRUE(inside.probeAnswered);
    EXPECT_FALSE(inside.operationBegun);
    EXPECT_FALSE(inside.homed);
    EXPECT_FALSE(inside.bkenSet);
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    EXPECT_FALSE(m_session->IsCommandInFlight());
    EXPECT_TRUE(m_session->TryBeginDeviceOperation());
}
