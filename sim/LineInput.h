#pragma once

#include <string>
#include <vector>

namespace sim {

// Lines arriving on a descriptor the simulator does not own, such as its standard input, read
// only when the poll loop says something is there, so that a read never holds up the serial line.
class LineInput {
public:
    explicit LineInput(int fd);

    // Stays true until the input has ended; the poll loop leaves an ended input out.
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Reads once and returns the lines this completed, oldest first, without their newline. At
    // the end of the input, an unfinished last line counts as well.
    std::vector<std::string> readLines();

private:
    int m_fd;
    std::string m_partial;
};

}
