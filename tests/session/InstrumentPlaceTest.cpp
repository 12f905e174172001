/*
 * Compares three views of the instrument's place: Place, the band confirmed last, and a read-back
 * that asks again. Each test first moves through the session to a known cell, then changes the
 * place by a reset, by hand or by closing, and looks at which views follow. ConfirmedBand answers
 * at once from what the session holds, while ReadBand reports through a callback.
 */
#include "tests/support/CellCommands.h"
#include "tests/support/ConnectedSession.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using testsupport::positionsOf;

namespace {

// Where the session says the instrument is, after the program moved it and after a hand did.
class InstrumentPlaceTest : public testsupport::ConnectedSession {
protected:
    void SetUp() override { connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")}); }

    BandReading readBack()
    {
        return testsupport::outcomeOf<BandReading>([&](auto told) { m_session->ReadBand(told); });
    }
    // The expected sw and lw lie half of fwhm on either side of cwl: 510 with 20 gives 500 and
    // 520, 530 with 10 gives 525 and 535.
    void expectBand(const BandReading &reading, const BandValues &band, const CalibrationCell &at) const
    {
        EXPECT_EQ(reading.kind, BandReading::Kind::Cell);
        EXPECT_EQ(reading.cwl, band.cwl);
        EXPECT_EQ(reading.fwhm, band.fwhm);
        EXPECT_EQ(reading.sw, band.sw);
        EXPECT_EQ(reading.lw, band.lw);
        EXPECT_EQ(reading.positions, positionsOf(at));
    }
    // Without a cell the positions are still reported, so they are compared; the band's numbers
    // are not looked at.
    void expectNoBand(const BandReading &reading, const MotorPositionTriple &positions) const
    {
        EXPECT_EQ(reading.kind, BandReading::Kind::NoCell);
        EXPECT_EQ(reading.positions, positions);
    }
};

}

TEST_F(InstrumentPlaceTest, AfterAMoveTheConfirmedBandIsTheMovedOne)
{
    QSignalSpy changes(m_session.get(), &InstrumentSession::stateChanged);
    ASSERT_TRUE(move(510.0, 20.0).confirmed);
    EXPECT_GE(changes.count(), 1);
    ASSERT_TRUE(m_session->Place().band);
    expectBand(m_session->ConfirmedBand(), {510.0, 20.0, 500.0, 520.0}, cell(510.0, 20.0));
    expectBand(readBack(), {510.0, 20.0, 500.0, 520.0}, cell(510.0, 20.0));
}

TEST_F(InstrumentPlaceTest, AfterAResetNoBandIsNamed)
{
    ASSERT_TRUE(move(510.0, 20.0).confirmed);
    ASSERT_TRUE(testsupport::outcomeOf<bool>([&](auto done) { m_session->HomeDevice(done); }));
    EXPECT_FALSE(m_session->Place().band);
    expectNoBand(m_session->ConfirmedBand(), {0, 0, 0});
    expectNoBand(readBack(), {0, 0, 0});
}

// The confirmed band stays what the instrument last said until it is asked again; the read-back
// then names what it reports, a cell of the table or none.
TEST_F(InstrumentPlaceTest, AfterTheFilterWasMovedByHandTheReadBackNamesWhatTheInstrumentReports)
{
    ASSERT_TRUE(move(510.0, 20.0).confirmed);
    const CalibrationCell &turnedTo = cell(530.0, 10.0);
    ASSERT_TRUE(m_instrument->moveByHand(turnedTo.position1, turnedTo.position2, turnedTo.position3));
    // Comes before any read-back on purpose: asking first would already have replaced the
    // confirmed band with the turned one.
    expectBand(m_session->ConfirmedBand(), {510.0, 20.0, 500.0, 520.0}, cell(510.0, 20.0));

    expectBand(readBack(), {530.0, 10.0, 525.0, 535.0}, turnedTo);
    expectBand(m_session->ConfirmedBand(), {530.0, 10.0, 525.0, 535.0}, turnedTo);

    // Positions 1, 2, 3 belong to no cell, so the read-back keeps them as they are and the band
    // named before is dropped, not kept as a stale answer.
    ASSERT_TRUE(m_instrument->moveByHand(1, 2, 3));
    expectNoBand(readBack(), {1, 2, 3});
    EXPECT_FALSE(m_session->Place().band);
}

TEST_F(InstrumentPlaceTest, WithoutAnInstrumentNothingIsNamedAndTheReadBackSaysWhy)
{
    ASSERT_TRUE(move(510.0, 20.0).confirmed);
    m_session->Close();
    EXPECT_FALSE(m_session->Place().band);
    const BandReading confirmed = m_session->ConfirmedBand();
    EXPECT_EQ(confirmed.kind, BandReading::Kind::Failed);
    EXPECT_EQ(confirmed.errorText, "Device not ready. Please connect Zevurer-Oviv.");
    // Even with the session closed ReadBand calls back, with the same text as ConfirmedBand, so a
    // caller waiting for the outcome is not left hanging.
    EXPECT_EQ(readBack().errorText, "Device not ready. Please connect Zevurer-Oviv.");
}
