#include "common/BundledFonts.h"

// The packages install the fonts for the whole system (fonts-open-sans).
void loadBundledFonts() {}
