#include "ui/rendering/PaintingSwitches.h"

namespace layers
{
PaintingSwitches& paintingSwitches() noexcept
{
    static PaintingSwitches switches;
    return switches;
}
} // namespace layers
