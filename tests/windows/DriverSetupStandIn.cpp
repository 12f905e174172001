// Takes the place of the USB serial adapter's driver setup on a test medium: records that it
// ran, with its arguments, in the file ZO_DRIVER_SETUP_RECORD names, and ends well.

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *record = std::getenv("ZO_DRIVER_SETUP_RECORD");
    if (!record)
        return 0;
    FILE *file = std::fopen(record, "a");
    if (!file)
        return 1;
    std::fputs("driver setup ran", file);
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, " %s", argv[i]);
    std::fputs("\n", file);
    return std::fclose(file) == 0 ? 0 : 1;
}
