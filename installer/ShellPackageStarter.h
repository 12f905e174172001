#pragma once

#include "installer/PackageStarter.h"

namespace installer {

// Asks the Windows shell to open the file, which starts the program itself or, for a ".msi"
// package, the Windows Installer; the shell's own error dialogs are suppressed.
class ShellPackageStarter final : public PackageStarter {
public:
    std::unique_ptr<RunningPackage> start(const QString &path) override;
};

}
