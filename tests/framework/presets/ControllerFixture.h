#pragma once

#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

namespace testsupport
{
/** A controller of the product's real parameter table, its configuration in a fresh temporary
    maker's folder and its undo merges timed by a clock the test advances by hand. */
struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        controller.setMillisecondClock ([this]
                                        { return clockMs; });
    }

    ParamManager& manager() { return controller.getManager(); }
    Parameter& parameter (int index) { return manager().getParameter (index); }
    double value (int index) { return parameter (index).getValue(); }
    float normalised (int index) { return parameter (index).getNormalisedValue(); }
    const StateRecord& slot (int index) { return manager().slots[(size_t) index]; }

    /** Lets time pass for the undo merge windows. */
    void wait (uint32_t ms) { clockMs += ms; }

    /** Sets a control well apart in time from every other change, so nothing merges. */
    void setAlone (int index, float normalisedValue)
    {
        wait (5000);
        controller.setParameterNormalised (index, normalisedValue);
    }

    /** The number of steps that can be undone. */
    int undoableSteps()
    {
        const auto& history = controller.getUndoHistory();
        const int capacity = history.getCapacity();
        return (history.getCurrent() - history.getOldest() + capacity) % capacity;
    }

    ScopedDataFolder data;
    uint32_t clockMs = 100000;
    ParamController controller { createParamManager(), "ZEM Orvane.conf" };
};
} // namespace testsupport
