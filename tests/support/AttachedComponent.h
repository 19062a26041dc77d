#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** A component of a given size drawn by a given look-and-feel, detached from it again when the
    component goes (JUCE requires the look-and-feel to outlive its components). */
template <typename ComponentType>
struct Attached : ComponentType
{
    template <typename... Args>
    Attached (juce::LookAndFeel& drawnBy, int w, int h, Args&&... args) : ComponentType (std::forward<Args> (args)...)
    {
        this->setLookAndFeel (&drawnBy);
        this->setSize (w, h);
    }
    ~Attached() override { this->setLookAndFeel (nullptr); }
};
} // namespace testsupport
