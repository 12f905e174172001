#include "app/ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

// argv holds the arguments in the ANSI code page, which loses every character outside it; the
// command line itself is UTF-16.
QStringList programArguments(int, char **)
{
    QStringList arguments;
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return arguments;
}
