#pragma once

#include <string>
#include <string_view>

namespace zotango {

// The program's texts are narrow strings in code page 949 (its range messages carry the signs
// >= and <= as two-byte characters there); Tango clients get UTF-8. A byte sequence the code
// page does not know becomes U+FFFD, so a text is never cut short.
std::string utf8FromCp949(std::string_view narrow);

}
