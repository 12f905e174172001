#include "tests/support/RestrictedPlaces.h"

// Windows has neither a disk to mount for a test nor a user to become for a while: the tests
// that need one skip there.
namespace testsupport {

FullDisk::FullDisk() = default;

FullDisk::~FullDisk() = default;

bool FullDisk::fill() const
{
    return false;
}

UnprivilegedScope::UnprivilegedScope() = default;

UnprivilegedScope::~UnprivilegedScope() = default;

}
