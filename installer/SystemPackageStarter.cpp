/*
 * Chooses the package starter at compile time: the Windows shell on Windows, a directly started
 * process on other platforms.
 */
#include "installer/PackageStarter.h"

#ifdef Q_OS_WIN
#include "installer/ShellPackageStarter.h"
#else
#include "installer/ProcessPackageStarter.h"
#endif

namespace installer {

std::unique_ptr<PackageStarter> makeSystemPackageStarter()
{
#ifdef Q_OS_WIN
    return std::make_unique<ShellPackageStarter>();
#else
    return std::make_unique<ProcessPackageStarter>();
#endif
}

}
