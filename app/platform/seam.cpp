/*
 * Keeps the process-wide list of seam reset callbacks; resetAll() runs them in registration order.
 */
#include "platform/seam.h"

#include <vector>

namespace {
std::vector<std::function<void()>> &resets()
{
    static std::vector<std::function<void()>> all;
    return all;
}
} // namespace

namespace Seams {

void addReset(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void resetAll()
{
    for (const auto &reset : resets())
        reset();
}

} // namespace Seams
