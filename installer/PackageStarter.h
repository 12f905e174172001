#pragma once

#include <QString>

#include <memory>

namespace installer {

// A package started by the system; it is asked again and again whether it has ended.
class RunningPackage {
public:
    virtual ~RunningPackage() = default;
    virtual bool hasEnded() = 0;
    // Only meaningful once hasEnded() returned true.
    virtual bool endedWell() const = 0;
};

// Starts an installation package at a full path, handing the path to the system as one
// argument. Returns nothing when the package could not be started.
class PackageStarter {
public:
    virtual ~PackageStarter() = default;
    virtual std::unique_ptr<RunningPackage> start(const QString &path) = 0;
};

// The way this platform starts packages.
std::unique_ptr<PackageStarter> makeSystemPackageStarter();

}
