/*
 * Runs the device server as a separate process against a program living in the test process, and
 * follows the filter as it passes between the two. A click on the program's marker ends remote
 * control and the device turns to DISABLE; a second click allows it again and the device returns
 * to ON. The program has to serve its port and be connected to its instrument before the device
 * server starts, since the test expects ON without any further action.
 */
#include "app/RemoteTakeBack.h"
#include "app/Unit_FormMain.h"
#include "tests/app/ConnectedProgram.h"
#include "tests/integrations/tango/DeviceProbe.h"

#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

constexpr int kChangeMs = 120000;
constexpr int kQuietMs = 300;
const char kDevice[] = "test/zevurer-oviv/filter";

// The filter's device server on a port of its own, serving the program at programPort; its
// device and properties come from a Tango file database, so no database server is needed.
class DeviceServer {
public:
    // The port is chosen before the process starts, because both the server's end point and the
    // address built in view() need it.
    explicit DeviceServer(quint16 programPort) : m_port(freePort())
    {
        const QString database = m_folder.filePath(QStringLiteral("filter.res"));
        QFile file(database);
        // Without the database file the process is never started, so the failure shows up in
        // ready(), which finds no output.
        if (!file.open(QIODevice::WriteOnly))
            return;
        // Both %1 are replaced by the device name and %2 by the port. With programPort 5050 the
        // second line reads test/zevurer-oviv/filter->port: 5050.
        file.write(QStringLiteral("ZevurerOvivFilter/test/DEVICE/ZevurerOvivFilter: \"%1\"\n%1->port: %2\n")
                       .arg(QLatin1String(kDevice))
                       .arg(programPort)
                       .toLatin1());
        // Closing writes out what is still buffered, so the file is complete before the server
        // reads it.
        file.close();
        // With the channels merged, ready() finds its line whether the server writes it to
        // standard output or standard error.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ZO_TANGO_SERVER),
                        {QStringLiteral("test"), QStringLiteral("-file=") + database, QStringLiteral("-ORBendPoint"),
                         QStringLiteral("giop:tcp:127.0.0.1:%1").arg(m_port)});
    }
    // The body runs before the members are destroyed, so the process has been told to end before
    // its folder is removed.
    ~DeviceServer() { stop(); }

    bool ready()
    {
        // Output is collected across polls because one read may end in the middle of the line that
        // is looked for.
        return testsupport::waitUntil([this] {
            m_output += m_process.readAll();
            return m_output.contains("Ready to accept request");
        }, kChangeMs);
    }
    DeviceView view() const
    {
        // The suffix #dbase=no makes the Tango client contact the given host and port directly
        // instead of asking a database server.
        return readDevice("tango://127.0.0.1:" + std::to_string(m_port) + "/" + kDevice + "#dbase=no");
    }
    bool reachesState(const std::string &state) const
    {
        return testsupport::waitUntil([&] { return view().state == state; }, kChangeMs);
    }
    // Ends the device server as the Starter does; its exit code.
    int stop()
    {
        // The test calls stop() and the destructor calls it again; the second call just returns
        // the exit code already known.
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitCode();
        // terminate() asks the process to end, which lets it shut down and return its own exit
        // code; kill() would not.
        m_process.terminate();
        testsupport::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, kChangeMs);
        return m_process.exitCode();
    }

private:
    QTemporaryDir m_folder;
    quint16 m_port;
    QProcess m_process;
    QByteArray m_output;
};

// The operator clicks the "Remote" marker of the set panel and confirms the question.
void clickMarkerAndConfirm(ConnectedProgram &program)
{
    auto *marker = qobject_cast<QLabel *>(program.part("TForm_ControlSet", "Label_Remote"));
    // A fatal assertion leaves only this helper, and the calling test carries on.
    ASSERT_NE(marker, nullptr);
    QTest::mouseClick(marker, Qt::LeftButton);
    // The question must be open without blocking: if the click ran a dialog loop of its own,
    // mouseClick would not return and nobody could press Yes.
    QMessageBox *question = program.window().RemoteControlTakeBack().question();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    testsupport::processEventsFor(kQuietMs);
}

}

TEST(TangoDeviceWithTheOperator, OperatorTakesTheFilterBackFromTheDeviceAndHandsItOutAgain)
{
    // The number is fixed first because the program listens on it and the device server's database
    // has to name it.
    const quint16 programPort = freePort();
    ConnectedProgram program;
    program.serveRemoteControlOn(programPort);
    ASSERT_TRUE(program.connect());

    DeviceServer server(programPort);
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.reachesState("ON")) << server.view().status;
    EXPECT_TRUE(program.window().IsRemoteControlActive());

    clickMarkerAndConfirm(program);
    EXPECT_TRUE(server.reachesState("DISABLE")) << server.view().status;
    EXPECT_NE(server.view().status.find("the operator has taken the instrument back"), std::string::npos);
    testsupport::processEventsFor(kQuietMs);
    EXPECT_FALSE(program.window().IsRemoteControlActive());

    // The same marker works both ways: while clients are turned away, confirming its question lets
    // them in again.
    clickMarkerAndConfirm(program);
    EXPECT_TRUE(server.reachesState("ON")) << server.view().status;
    EXPECT_TRUE(program.window().IsRemoteControlActive());

    // Stopping the device server hands the filter back to the operator.
    EXPECT_EQ(server.stop(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !program.window().IsRemoteControlActive(); }, kChangeMs));
}
