/*
 * Checks the in-memory preset model: how a fixed-size list owns parameters, how state records
 * copy, and how live values travel into the slot and A/B records and back. A small map between
 * host positions and parameter indices is covered at the end. The tests on the fixture start from
 * a four-parameter manager; they change a parameter or a record, call store, apply or revert, and
 * compare the live values with the records. They write to the manager's public fields directly, so
 * each test can set up states without going through a controller.
 */
#include "framework/presets/ParamManager.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/presets/HostOrderMap.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// NaN compares unequal to everything, itself included, which makes it the awkward input for code
// that looks for changed values.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Counts its live instances in an int owned by the test, so a leaked or wrongly deleted parameter
// shows up as an unexpected count. The int must outlive every instance, because the destructor
// still writes to it.
struct CountedParameter : Parameter
{
    explicit CountedParameter (int& liveCount)
        : Parameter ("c", "c", {}, 0, {}, 0, 0.0, 1.0, 0.0)
        , live (liveCount)
    {
        ++live;
    }
    ~CountedParameter() override { --live; }
    int& live;
};

/** A manager of four parameters: 0 a level, 1 kept on preset load, 2 a switch, 3 a level. */
struct ParamManagerFixture : ::testing::Test
{
    ParamManagerFixture()
    {
        // The level starts at 10, the value a later test sets again to get back to an unmodified
        // state.
        manager.add (0, std::make_unique<Parameter> ("level", "Level", "%", 0, juce::String(), 0u, 0.0, 100.0, 10.0));
        manager.add (1, std::make_unique<Parameter> ("quality", "Quality", juce::String(), 0, juce::String(), (uint32_t) Parameter::KeepOnPresetLoad, 0.0, 2.0, 1.0));
        manager.add (2, std::make_unique<BooleanParameter> ("active", "Active", "Off|On", 1.0, 0u));
        manager.add (3, std::make_unique<Parameter> ("trim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 0.0, 0.0));
        // Both keys exist before the first store, so the slot and its factory copy carry them and
        // a later change to one counts as a difference.
        manager.namedValues["markers"] = "";
        manager.namedValues["project_end_time_sec"] = "0:00:01.000";
        // The store has to come before the copy. Otherwise the factory table would lack the
        // current values and isModified() would be true from the start.
        manager.storeCurrentToSlot();
        manager.factorySlots = manager.slots;
    }

    // Builds a record with all four entries present. The defaults of level and trim differ from
    // the fixture's (1 instead of 10, -1 instead of 0), so a test can tell whether applying a
    // record moves the defaults too.
    StateRecord recordWith (double level, double quality, double active, double trim) const
    {
        StateRecord record (4);
        record.values = { level, quality, active, trim };
        record.defaults = { 1.0, 1.0, 1.0, -1.0 };
        record.present = { true, true, true, true };
        return record;
    }

    double value (int index) const { return manager.getParameter (index).getValue(); }

    ParamManager manager { 4 };
};
} // namespace

TEST (ParamList, AddsOwnsAndLooksUpByIndex)
{
    // Declared outside the inner block so that the count can still be read once the list is
    // destroyed.
    int live = 0;
    {
        ParamList list (84);
        // With 84 places the valid indices run from 0 to 83, so these two calls miss by one on
        // either side.
        list.add (-1, std::make_unique<CountedParameter> (live));
        list.add (84, std::make_unique<CountedParameter> (live));
        EXPECT_EQ (live, 0) << "out-of-range adds change nothing and leak nothing";
        EXPECT_EQ (&list.getParameter (0), &invalidParameter) << "an empty slot";

        list.add (5, std::make_unique<CountedParameter> (live));
        auto* first = &list.getParameter (5);
        // The second parameter is created while the list still holds the first, so their addresses
        // cannot coincide. The old pointer is only compared afterwards, not dereferenced.
        list.add (5, std::make_unique<CountedParameter> (live));
        EXPECT_EQ (live, 1) << "the replaced parameter is deleted";
        EXPECT_NE (&list.getParameter (5), first);

        for (int index : { -1, 84, 200 })
            EXPECT_EQ (&list.getParameter (index), &invalidParameter) << index;

        EXPECT_EQ (list.getCount(), 84);
    }
    EXPECT_EQ (live, 0);
}

TEST (StateRecord, AssignmentKeepsTheTargetsCountAndPartialFlag)
{
    StateRecord source (4);
    source.values = { 1, 2, 3, 4 };
    source.partial = true;
    source.inUse = true;
    source.name = "Loud";
    source.namedValues["markers"] = "1";

    StateRecord target (4);
    target = source;
    EXPECT_FALSE (target.partial);
    EXPECT_TRUE (target.inUse);
    EXPECT_EQ (target.name, "Loud");
    EXPECT_EQ (target.valueAt (3), 4.0);
    EXPECT_EQ (target.namedValues, source.namedValues);

    // The source has four values and the target two. The assignment must not grow the target, and
    // valueAt (3) then lies outside it and answers 0 instead of reading past the end.
    StateRecord full (2);
    full = source;
    EXPECT_EQ (full.count, 2);
    EXPECT_EQ (full.values.size(), 2u) << "the vectors keep the target's size";
    EXPECT_EQ (full.valueAt (3), 0.0);

    const StateRecord copy (source);
    EXPECT_TRUE (copy.partial) << "a copy is a copy of everything";
}

TEST_F (ParamManagerFixture, GetPropertyOfAnAbsentKeyIsOneEmptyText)
{
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), "0:00:01.000");
    // Held by reference so that the next lookup can be compared by address. Two unknown keys
    // giving the same object shows that no entry is added for them.
    const auto& absent = manager.getProperty ("side_selected");
    EXPECT_TRUE (absent.isEmpty());
    EXPECT_EQ (&manager.getProperty ("nothing"), &absent);
}

TEST_F (ParamManagerFixture, MakeSlotTableSizesEveryRecord)
{
    const auto table = manager.makeSlotTable();
    // The last of the 28 records is index 27; its count of 4 comes from the size the manager was
    // built with.
    ASSERT_EQ (table.size(), 28u);
    EXPECT_EQ (table[27].count, 4);
    EXPECT_EQ (manager.stateA.count, 4);
}

TEST_F (ParamManagerFixture, StoringRewritesNaNsAndMarksTheSlotModified)
{
    auto& slot = manager.slots[0];
    // Cleared by hand, so only the following store could raise it again.
    slot.modified = false;
    manager.storeCurrentToSlot();
    EXPECT_FALSE (slot.modified) << "equal values leave the record untouched";

    // The live trim is 0. The NaN differs from it, so the store writes 0 back, marks the entry
    // present and raises the modified flag.
    slot.values[3] = notANumber;
    slot.present[3] = false;
    manager.storeCurrentToSlot();
    EXPECT_TRUE (slot.modified);
    EXPECT_EQ (slot.valueAt (3), 0.0);
    EXPECT_TRUE (slot.isPresent (3));
}

TEST_F (ParamManagerFixture, NaNsAlwaysCountAsDifferences)
{
    manager.stateB = manager.stateA;
    EXPECT_TRUE (manager.equalsOtherABState());
    EXPECT_FALSE (manager.isModified());

    // A test by distance, such as |a - b| > limit, is false for NaN and would hide these
    // differences.
    manager.stateB.values[0] = notANumber;
    manager.factorySlots[0].values[0] = notANumber;
    EXPECT_FALSE (manager.equalsOtherABState());
    EXPECT_TRUE (manager.isModified());
}

TEST_F (ParamManagerFixture, ModifiedComparesNameValuesAndNamedValuesWithTheFactoryCopy)
{
    manager.getParameter (0).setValue (50.0);
    EXPECT_TRUE (manager.isModified());
    // Setting 10 again removes the difference: the answer comes from comparing contents, not from
    // a flag raised by the first change.
    manager.getParameter (0).setValue (10.0);
    EXPECT_FALSE (manager.isModified());

    manager.namedValues["markers"] = "12.5";
    EXPECT_TRUE (manager.isModified());
    manager.namedValues["markers"] = "";

    manager.slots[0].name = "Renamed";
    EXPECT_TRUE (manager.isModified());
}

TEST_F (ParamManagerFixture, LinkedStatesAreStoredTogether)
{
    // B is active and the states are still linked, as they are initially, so one store writes 42
    // to both records.
    manager.abIndex = 1;
    manager.getParameter (0).setValue (42.0);
    manager.storeCurrentToSlot();
    EXPECT_EQ (manager.stateA.valueAt (0), 42.0);
    EXPECT_EQ (manager.stateB.valueAt (0), 42.0);

    // Once unlinked, B and the current slot receive the 7 while A stays at 42.
    manager.abLinked = false;
    manager.getParameter (0).setValue (7.0);
    manager.storeCurrentToSlot();
    EXPECT_EQ (manager.stateA.valueAt (0), 42.0) << "only the active state is written";
    EXPECT_EQ (manager.stateB.valueAt (0), 7.0);
    EXPECT_FALSE (manager.equalsOtherABState());
    EXPECT_EQ (manager.slots[0].valueAt (0), 7.0);
}

TEST_F (ParamManagerFixture, FullRecordsSetAllButKeptParametersAndReplaceNamedValues)
{
    // Each value differs from the starting state of 10, 1, 1 and 0, so a skipped entry can be told
    // from one that was set.
    auto record = recordWith (60.0, 2.0, 0.0, -6.0);
    record.namedValues["project_begin_time_sec"] = "0:00:02.000";
    manager.applySlot (record);

    EXPECT_EQ (value (0), 60.0);
    EXPECT_EQ (value (1), 1.0) << "KeepOnPresetLoad";
    EXPECT_EQ (value (2), 0.0);
    EXPECT_EQ (value (3), -6.0);
    EXPECT_EQ (manager.getParameter (3).getDefault(), -1.0);
    EXPECT_EQ (manager.getParameter (1).getDefault(), 1.0);
    EXPECT_EQ (manager.namedValues, record.namedValues);
}

TEST_F (ParamManagerFixture, PartialRecordsSetOnlyTheirPresentParametersAndAddNamedValues)
{
    auto record = recordWith (60.0, 2.0, 0.0, -6.0);
    // Two separate reasons protect a value here: the level is marked absent in the record, while
    // quality is present but flagged KeepOnPresetLoad.
    record.partial = true;
    record.present[0] = false;
    record.namedValues["markers"] = "3.0";
    manager.applySlot (record);

    EXPECT_EQ (value (0), 10.0) << "absent";
    EXPECT_EQ (value (1), 1.0) << "kept";
    EXPECT_EQ (value (2), 0.0);
    EXPECT_EQ (value (3), -6.0);
    EXPECT_EQ (manager.getProperty ("markers"), "3.0");
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), "0:00:01.000") << "other named values stay";
}

TEST_F (ParamManagerFixture, ApplyingSetsChangeBitsEvenForEqualValues)
{
    // Pending bits are cleared first, so the bit tested below can only come from applying the
    // slot.
    manager.getParameter (0).testAndClearChangeBits (0xffffffff);
    manager.applySlot (manager.slots[0]);
    EXPECT_TRUE (manager.getParameter (0).testChangeBits (Parameter::processorChange)) << "values are set with force";
}

TEST_F (ParamManagerFixture, RevertRestoresTheFactoryCopyWhateverTheFlags)
{
    auto& factory = manager.factorySlots[3];
    factory = recordWith (60.0, 2.0, 0.0, -6.0);
    factory.name = "03 Factory";
    factory.inUse = true;
    manager.slots[3].name = "Mine";
    manager.slots[3].modified = true;

    manager.currentSlot = 3;
    manager.slotListChanged = false;
    manager.revertCurrentSlot();

    EXPECT_EQ (manager.slots[3].name, "03 Factory");
    EXPECT_TRUE (manager.slotListChanged);
    EXPECT_TRUE (manager.slots[3].inUse) << "a factory slot keeps the copy's flags";
    EXPECT_FALSE (manager.slots[3].modified);
    EXPECT_EQ (value (1), 2.0) << "KeepOnPresetLoad is not consulted";
    EXPECT_EQ (value (0), 60.0);

    // Slot 0 and the first user slot, 8, lose both flags even though their factory copies have
    // them set, unlike slot 3 above.
    for (int slot : { 0, 8 })
    {
        manager.factorySlots[(size_t) slot].inUse = true;
        manager.factorySlots[(size_t) slot].modified = true;
        manager.currentSlot = slot;
        manager.revertCurrentSlot();
        EXPECT_FALSE (manager.slots[(size_t) slot].inUse) << slot;
        EXPECT_FALSE (manager.slots[(size_t) slot].modified) << slot;
    }

    // With no slot 40 to compare, isModified() answers false as well.
    manager.currentSlot = 40;
    manager.revertCurrentSlot(); // an index outside the table is ignored
    EXPECT_FALSE (manager.isModified());
}

TEST (HostOrderMap, MapsPositionsAndIndicesBothWays)
{
    HostOrderMap map;
    EXPECT_FALSE (map.hostOrderValid);

    // Position 0 holds index 2, so the inverse has 0 at index 2; likewise index 0 is at position 1
    // and index 1 at position 2, which gives { 1, 2, 0 }.
    map.set ({ 2, 0, 1 }, 3);
    EXPECT_TRUE (map.hostOrderValid);
    EXPECT_EQ (map.hostOrder, (std::vector<int> { 2, 0, 1 }));
    EXPECT_EQ (map.hostOrderInverse, (std::vector<int> { 1, 2, 0 }));

    // Only position 0 is rewritten and the rest stays from the call before: { 2, 0, 1 } becomes {
    // 1, 0, 1 }, and the inverse { 1, 2, 0 } becomes { 1, 0, 0 } because index 1 is now at
    // position 0.
    map.set ({ 1 }, 3); // a short list must not read past its end
    EXPECT_EQ (map.hostOrder, (std::vector<int> { 1, 0, 1 }));
    EXPECT_EQ (map.hostOrderInverse, (std::vector<int> { 1, 0, 0 }));
}
