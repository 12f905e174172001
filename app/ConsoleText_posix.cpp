#include "app/ConsoleText.h"

// The streams are the terminal's already.
void reachStartingConsole() {}
