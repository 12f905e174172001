#include "app/ProgramArguments.h"

// The arguments are bytes in the locale's encoding.
QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
