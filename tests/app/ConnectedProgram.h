#pragma once

#include "app/AppOptions.h"
#include "sim/launcher/SimulatedInstrument.h"
#include "tests/app/AppTestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TForm_Main;
class QWidget;

namespace apptest {

// A connection takes over eight seconds (the instrument is given five seconds to settle after
// it was identified, then the home move), so waits on it are generous.
inline constexpr int kConnectMs = 90000;

// The program on private folders, connected by itself to a simulated instrument on COM1.
// Building one costs a full connection, so a suite shares one wherever it can.
class ConnectedProgram {
public:
    // The instrument runs with these options besides its serial folder and trace; a settings
    // file, when given, is the program's at start.
    explicit ConnectedProgram(const QStringList &instrumentOptions = {}, const QByteArray &settings = {});
    ~ConnectedProgram();
    ConnectedProgram(const ConnectedProgram &) = delete;
    ConnectedProgram &operator=(const ConnectedProgram &) = delete;

    // The remote-control port the window will serve, through its settings file; before connect().
    void serveRemoteControlOn(quint16 port);

    // Starts the instrument and the window; true once the window reports the instrument ready.
    bool connect();

    TForm_Main &window() const { return *m_window; }
    SimulatedInstrument &instrument() const { return *m_instrument; }
    // Closes and frees the window, as the operator's close button and program exit do.
    void closeWindow();

    // The command lines the instrument received after the first `count`.
    QStringList commandsSince(qsizetype count) const;
    qsizetype commandCount() const { return m_instrument->receivedCommands().size(); }

    // A docked panel's part by its name.
    QWidget *part(const char *panel, const char *name) const;

private:
    QTemporaryDir m_data;
    QTemporaryDir m_delivered;
    SerialFolder m_serial;
    AppOptions m_options;
    std::unique_ptr<SimulatedInstrument> m_instrument;
    std::unique_ptr<TForm_Main> m_window;
};

// How many of the lines start with the text.
int countStartingWith(const QStringList &lines, const QString &start);
// Each command the instrument received was answered before the next one came: its exchange
// alternates "RX" and "TX" lines.
bool answeredOneByOne(const QStringList &exchange);

// What the operator does with the mouse and keys on a panel.
void click(QWidget *widget);
// A click into a field empties it; then the text is typed.
void typeInto(QWidget *field, const QString &text);

}
