#pragma once

// Makes standard output and standard error reach the console the program was started from, for
// the texts of --help, --version and a wrong command line. Call before writing them.
void reachStartingConsole();
