/*
 * Brings a session to its connected state against a simulated instrument, then lets tests move it
 * and look at the commands that arrived. Session calls that answer through a callback are turned
 * into blocking ones by waiting until the callback has delivered. A test has to call connectTo
 * first, since it creates the instrument and the session that the other methods use.
 */
#include "tests/support/ConnectedSession.h"

#include "tests/support/FixedCalibrationFile.h"
#include "tests/support/WaitUntil.h"

#include <optional>

namespace testsupport {

void ConnectedSession::connectTo(const QStringList &options)
{
    const QString delivered = SimulatedInstrument::writeDeliveredCalibration(m_delivered.path());
    ASSERT_FALSE(delivered.isEmpty());
    m_instrument = std::make_unique<SimulatedInstrument>(options);
    ASSERT_TRUE(m_instrument->start()) << m_instrument->errorOutput().toStdString();
    m_session = std::make_unique<InstrumentSession>(PortLocator(m_instrument->serialDirectory()));

    ASSERT_TRUE(m_session->OpenPort(m_instrument->portName(), 5000));
    ASSERT_TRUE(outcomeOf<bool>([&](auto done) { m_session->QueryIdentity(done); }));
    ASSERT_TRUE(m_session->IdentityMatches(QStringLiteral("Razir FM")));
    m_session->AcceptIdentifiedDevice();
    m_session->SetConnectedPort(m_instrument->portName(), 5000);
    InstrumentInformation information;
    information.identity = m_session->Identity();
    // Slots 0, 1 and 2 hold the model, the serial and the range.
    ASSERT_TRUE(readInfoSlot(0, information.model));
    ASSERT_TRUE(readInfoSlot(1, information.serial));
    ASSERT_TRUE(readInfoSlot(2, information.rangeText));
    m_session->StoreInformation(information, true);
    FixedCalibrationFile chooser(delivered);
    ASSERT_TRUE(m_session->LoadCalibration(m_data.path() + u'/', chooser).loaded);
    m_session->EndConnectionSteps();
}

bool ConnectedSession::readInfoSlot(int slot, QString &value)
{
    // Stays empty until the callback runs, which keeps "no answer yet" apart from "answered with a
    // failure"; a timeout counts as false.
    std::optional<bool> read;
    m_session->ReadInfoSlot(slot, [&](bool answered, const QString &text) {
        read = answered;
        value = text;
    });
    waitUntil([&] { return read.has_value(); }, 10000);
    return read.value_or(false);
}

MoveResult ConnectedSession::move(double cwl, double fwhm)
{
    return outcomeOf<MoveResult>([&](auto done) { m_session->MoveToSetting(cwl, fwhm, done); });
}

const CalibrationCell &ConnectedSession::cell(double cwl, double fwhm) const
{
    const CalibrationCell *found = m_session->Calibration().cellAt(cwl, fwhm);
    EXPECT_TRUE(found && found->valid) << cwl << " / " << fwhm;
    // The function must return a reference, so a missing cell fails the test and yields this empty
    // one.
    static const CalibrationCell none;
    return found ? *found : none;
}

QStringList ConnectedSession::commandsSince(qsizetype count) const
{
    // Gives the trace of the latest commands 100 ms to arrive before the list is cut.
    processEventsFor(100);
    return m_instrument->receivedCommands().mid(count);
}

}
