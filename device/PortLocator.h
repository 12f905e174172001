#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program names serial ports "COM" + number. This class turns such a name into the device
// to open: DIR/COMn when a serial directory was given (usually links to ttys or to the simulated
// instrument), otherwise the system's own device for that number.
class PortLocator {
public:
    static constexpr int kFirstProbedPort = 1;
    static constexpr int kLastProbedPort = 64;

    using WarningSink = std::function<void(const QString &)>;

    // Without a serial directory the system's names are used.
    explicit PortLocator(QString serialDirectory = {});

    // The port number of a name of the form "COM" + number above 0; nullopt for any other name.
    static std::optional<int> portNumber(const QString &portName);

    // The device behind a valid port name; nullopt when the name is not one or no device
    // stands for its number.
    std::optional<QString> devicePath(const QString &portName) const;

    // Whether the port's device exists and can be opened for reading and writing right now,
    // with the same locking as a real open, so a port that another program holds is not free.
    bool isAvailable(const QString &portName);
    // COM1 to COM64, those that are available.
    QStringList availablePorts();

    // Why a device of the last availablePorts() exists but may not be opened by this user,
    // with the remedy; empty when none was turned away so. For the window, which otherwise
    // would only say that no instrument was found.
    const QString &permissionNotice() const { return m_permissionNotice; }

    // Says once per device, on the warning sink, when a device exists but this user may not
    // open it: otherwise a Linux user sees only that no instrument was found.
    void explainOpenFailure(const QString &devicePath);

    const QString &serialDirectory() const { return m_serialDirectory; }
    // Standard error unless set; tests catch the text here.
    void setWarningSink(WarningSink sink) { m_warn = std::move(sink); }

private:
    QString m_serialDirectory;
    QSet<QString> m_explained;
    QString m_permissionNotice;
    WarningSink m_warn;
};

// The parts that differ between systems.
namespace portsystem {

// The system's device for port number n (above 0), nullopt when there is none.
std::optional<QString> devicePathForNumber(int number, const QString &portName);

// Whether a device is there to be opened at all.
bool deviceExists(const QString &devicePath);

// Whether the device opens for reading and writing right now, with the locking of a real open;
// it is closed again at once.
bool canOpen(const QString &devicePath);

// A sentence telling why this user may not open an existing device and what helps; empty
// when nothing stands in the way.
QString permissionProblem(const QString &devicePath);

}
