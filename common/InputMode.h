#pragma once

// How the set panel's two fields are read: CWL and FWHM, or the band's short and long edges.
// The remote SETC and SETR requests choose it the same way.
enum class InputMode { CwlFwhm, SwLw };
