#pragma once

#include "app/AppOptions.h"

#include <QTemporaryDir>

#include <memory>

class SimulatedInstrument;
class TForm_Main;

namespace benchsupport {

// The main window on a data folder of its own, shown and connecting to the simulated instrument
// on the default port name COM1, with the sample calibration table; serving remote control on a
// free port when asked to. Of the options it takes what the bench chose beyond the folders and
// the table.
class ConnectedProgram {
public:
    enum class Remote { Off, OnFreePort };

    explicit ConnectedProgram(SimulatedInstrument &instrument, AppOptions options = {}, Remote remote = Remote::Off);
    ~ConnectedProgram();

    // Runs events until the window says "Device ready."; false when it did not in time, or when no
    // port was found or the settings that name it could not be written.
    bool ready() const;

    TForm_Main &window() const { return *m_window; }
    quint16 remotePort() const { return m_remotePort; }

private:
    QTemporaryDir m_data;
    quint16 m_remotePort = 0;
    bool m_configured = true;
    std::unique_ptr<TForm_Main> m_window;
};

}
