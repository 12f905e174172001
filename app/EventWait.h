#pragma once

// Lets the given time pass while the GUI thread keeps handling its events, so that a wait
// inside a handler leaves the window responsive (and lets other handlers run in between).
void waitProcessingEvents(int milliseconds);
