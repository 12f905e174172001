/*
 * Builds the notice from port, address and system reason, and adds a hint for the two errors that
 * another option can solve.
 */
#include "app/RemotePortNotice.h"

namespace {

QString addressText(const QHostAddress &address)
{
    // The three wildcards are distinct values, so each is compared.
    if (address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4) ||
        address == QHostAddress(QHostAddress::AnyIPv6))
        return QStringLiteral("every network interface");
    return address.toString();
}

QString wayOut(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral(" Another program holds the port; --port N chooses another.");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral(" The address is none of this PC's; --listen chooses another.");
    default:
        return QString();
    }
}

}

QString remotePortNotice(const QHostAddress &address, quint16 port, QAbstractSocket::SocketError error,
                         const QString &reason)
{
    // Address and reason go in with one call, so a %3 within the address, as an IPv6 scope can be,
    // is not taken for the reason's place.
    return QStringLiteral("Remote control is off: TCP port %1 on %2 cannot be opened (%3).")
               .arg(port)
               .arg(addressText(address), reason) +
           wayOut(error);
}
