/*
 * Keeps one process-wide set of switches, built on first call.
 */
#include "ui/rendering/PaintingSwitches.h"

namespace rendering
{
PaintingSwitches& paintingSwitches() noexcept
{
    static PaintingSwitches switches;
    return switches;
}
} // namespace rendering
