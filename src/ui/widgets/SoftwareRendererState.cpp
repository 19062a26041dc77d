#include "ui/widgets/SoftwareRendererState.h"

namespace layers::renderer
{
namespace
{
/** Never made: it only names the renderer's state stack. */
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState* of (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        constexpr auto stackOfStates = &StateAccess::stack;
        return &*(renderer->*stackOfStates);
    }
};
} // namespace

SavedState* stateOf (juce::Graphics& g)
{
    return StateAccess::of (g);
}
} // namespace layers::renderer
