#include "app/ConsoleText.h"

#include <windows.h>

#include <cstdio>

// A program of the window subsystem gets no console of its own, and its streams lead nowhere
// unless redirected; started from a console, it may write to that one.
void reachStartingConsole()
{
    const bool outputLeadsSomewhere = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (outputLeadsSomewhere || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}
