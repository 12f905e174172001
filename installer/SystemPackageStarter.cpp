#include "PackageStarter.h"

#ifdef Q_OS_WIN
#include "ShellPackageStarter.h"
#else
#include "ProcessPackageStarter.h"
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
