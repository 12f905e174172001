#include "sim/LineInput.h"

#include <array>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace sim {

LineInput::LineInput(int fd)
    : m_fd(fd)
{
}

std::vector<std::string> LineInput::readLines()
{
    std::array<char, 4096> chunk{};
    const ssize_t count = ::read(m_fd, chunk.data(), chunk.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return {};
    std::vector<std::string> lines;
    if (count <= 0) {
        // The descriptor is not ours to close: forgetting it is enough to stop reading.
        m_fd = -1;
        if (!m_partial.empty())
            lines.push_back(std::exchange(m_partial, {}));
        return lines;
    }
    for (ssize_t i = 0; i < count; ++i) {
        const char c = chunk[static_cast<std::size_t>(i)];
        if (c == '\n')
            lines.push_back(std::exchange(m_partial, {}));
        else
            m_partial.push_back(c);
    }
    return lines;
}

}
