#include "ShellPackageStarter.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace installer {

namespace {

constexpr ULONG kShellFlags = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI; // 0x440
constexpr DWORD kStillActive = 259;
// The Windows Installer ends with these when the installation succeeded but a restart is
// needed or was started.
constexpr DWORD kSuccessRestartRequired = 3010;
constexpr DWORD kSuccessRestartStarted = 1641;

class RunningShellProcess final : public RunningPackage {
public:
    explicit RunningShellProcess(HANDLE process) : process_(process) {}
    ~RunningShellProcess() override
    {
        if (process_)
            CloseHandle(process_);
    }
    RunningShellProcess(const RunningShellProcess &) = delete;
    RunningShellProcess &operator=(const RunningShellProcess &) = delete;

    bool hasEnded() override
    {
        // When the shell handed the file to a program that was already running, no process
        // comes back and there is nothing to wait for.
        if (!process_)
            return true;
        DWORD code = 0;
        if (!GetExitCodeProcess(process_, &code)) {
            readable_ = false;
            return true;
        }
        exitCode_ = code;
        return code != kStillActive;
    }

    bool endedWell() const override
    {
        if (!process_)
            return true;
        return readable_
            && (exitCode_ == 0 || exitCode_ == kSuccessRestartRequired || exitCode_ == kSuccessRestartStarted);
    }

private:
    HANDLE process_;
    DWORD exitCode_ = kStillActive;
    bool readable_ = true;
};

}

std::unique_ptr<RunningPackage> ShellPackageStarter::start(const QString &path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = kShellFlags;
    info.hwnd = nullptr;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = nullptr;
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWDEFAULT;
    if (!ShellExecuteExW(&info))
        return nullptr;
    return std::make_unique<RunningShellProcess>(info.hProcess);
}

}
