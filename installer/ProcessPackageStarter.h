#pragma once

#include "installer/PackageStarter.h"

namespace installer {

// Starts an executable file directly as a process, without a shell and without arguments;
// its output goes where the installer's own output goes.
class ProcessPackageStarter final : public PackageStarter {
public:
    std::unique_ptr<RunningPackage> start(const QString &path) override;
};

}
