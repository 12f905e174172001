#pragma once

#include <QString>

namespace serialport {

// The name to open a Windows serial port by: ports above COM9 are reached only through the
// device namespace, and the lower ones there as well. A path (a serial directory's entry) is
// opened as it is.
inline QString systemName(const QString &portName)
{
    if (portName.contains(u'/') || portName.contains(u'\\'))
        return portName;
    return QStringLiteral("\\\\.\\") + portName;
}

}
