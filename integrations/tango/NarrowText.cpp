/*
 * Converts code page 949 bytes to UTF-8 with iconv, collecting the output in chunks of up to 256
 * bytes. Each call opens its own converter, whose destructor closes the handle, so calls share no
 * state. A byte that cannot be converted leaves a replacement mark and the loop carries on behind
 * it.
 */
#include "integrations/tango/NarrowText.h"

#include <iconv.h>

#include <cerrno>

namespace zotango {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

class Converter {
public:
    Converter() : m_handle(iconv_open("UTF-8", "CP949")) {}
    ~Converter()
    {
        // iconv_open reports failure as -1, not as null, so only a real handle is closed.
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool usable() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};

}

std::string utf8FromCp949(std::string_view narrow)
{
    Converter converter;
    std::string out;
    if (!converter.usable()) {
        // Without a converter ASCII still passes, and each byte from 0x80 up gets its own mark, so
        // a two-byte character gives two.
        for (const char c : narrow)
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(kReplacement);
        return out;
    }
    char *in = const_cast<char *>(narrow.data());
    std::size_t inLeft = narrow.size();
    char buffer[256];
    while (inLeft > 0) {
        char *next = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(converter.handle(), &in, &inLeft, &next, &room);
        // This runs after an error too: iconv has already written what it converted before it
        // stopped, and next points behind that.
        out.append(buffer, next);
        // E2BIG only means the buffer is full; in and inLeft have moved on, so the next round
        // continues with an empty buffer.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // An unknown or cut-off sequence: mark it and go on after its first byte.
        out += kReplacement;
        ++in;
        --inLeft;
    }
    return out;
}

}
