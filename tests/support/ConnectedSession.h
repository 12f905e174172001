#pragma once

#include "session/InstrumentSession.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// A session taken through the connection steps against the simulated instrument, without any
// window: identified, its information read, its delivered calibration file loaded.
class ConnectedSession : public ::testing::Test {
protected:
    void connectTo(const QStringList &options);
    MoveResult move(double cwl, double fwhm);
    const CalibrationCell &cell(double cwl, double fwhm) const;
    // What reached the instrument after the first `count` commands, once it has traced them.
    QStringList commandsSince(qsizetype count) const;

    QTemporaryDir m_data;
    QTemporaryDir m_delivered;
    std::unique_ptr<SimulatedInstrument> m_instrument;
    std::unique_ptr<InstrumentSession> m_session;

private:
    bool readInfoSlot(int slot, QString &value);
};

}
