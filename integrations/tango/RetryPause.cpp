/*
 * Hands out the growing waits between attempts: a first pause of 1 s and a ceiling of 5 s give 1,
 * 2, 4, 5, 5 until reset() starts over.
 */
#include "integrations/tango/RetryPause.h"

#include <algorithm>

namespace zotango {

// A ceiling below the first pause is raised to it, so the pauses never shrink.
RetryPause::RetryPause(Duration first, Duration ceiling)
    : m_first(first), m_ceiling(std::max(first, ceiling)), m_coming(first)
{
}

RetryPause::Duration RetryPause::next()
{
    const Duration now = m_coming;
    m_coming = std::min(m_coming * 2, m_ceiling);
    return now;
}

void RetryPause::reset()
{
    m_coming = m_first;
}

}
