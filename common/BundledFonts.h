#pragma once

// Makes the fonts shipped beside the program known to Qt, for a system that has not installed
// them; call once the application object exists.
void loadBundledFonts();
