#include "installer/ShellPackageStarter.h"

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
    explicit RunningShellProcess(HANDLE process) : m_process(process) {}
    ~RunningShellProcess() override
    {
        if (m_process)
            CloseHandle(m_process);
    }
    RunningShellProcess(const RunningShellProcess &) = delete;
    RunningShellProcess &operator=(const RunningShellProcess &) = delete;

    bool hasEnded() override
    {
        // When the shell handed the file to a program that was already running, no process
        // comes back and there is nothing to wait for.
        if (!m_process)
            return true;
        DWORD code = 0;
        if (!GetExitCodeProcess(m_process, &code)) {
            m_readable = false;
            return true;
        }
        m_exitCode = code;
        return code != kStillActive;
    }

    bool endedWell() const override
    {
        if (!m_process)
            return true;
        return m_readable
            && (m_exitCode == 0 || m_exitCode == kSuccessRestartRequired || m_exitCode == kSuccessRestartStarted);
    }

private:
    HANDLE m_process;
    DWORD m_exitCode = kStillActive;
    bool m_readable = true;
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
