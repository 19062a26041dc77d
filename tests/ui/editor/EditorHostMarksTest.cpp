// The export of a side's track marks as project markers of a REAPER host, against a fake
// project held by the test.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;

/** The fake project: markers and regions with REAPER's numbers, and the calls that changed it. */
struct FakeProject
{
    // Markers and regions share this one type and one list, told apart by `isRegion`. The number
    // identifies an entry to the host functions; the index in the list is only for enumeration.
    struct Entry
    {
        bool isRegion;
        double position;
        std::string name;
        int number;
        int colour;
    };
    std::vector<Entry> entries;
    std::vector<std::string> changes;
    // Starts well above the numbers 1 to 5 that a test gives its own entries, so an added marker
    // cannot be mistaken for one of them.
    int nextNumber = 100;

    // One shared instance, because the table holds plain function pointers, which cannot carry a
    // test's own object.
    static FakeProject& get()
    {
        static FakeProject project;
        return project;
    }

    // Leaves out regions and sorts by position, so expectations do not depend on the order in
    // which markers were added.
    std::vector<std::pair<double, std::string>> markers() const
    {
        std::vector<std::pair<double, std::string>> list;
        for (const auto& e : entries)
            if (! e.isRegion)
                list.emplace_back (e.position, e.name);
        std::sort (list.begin(), list.end());
        return list;
    }
};

// Whatever project is asked for, the fake's address serves as the handle; the other functions cast
// it back.
void* enumProjects (int, char*, int) { return &FakeProject::get(); }

int countProjectMarkers (void* project, int* markers, int* regions)
{
    const auto& entries = static_cast<FakeProject*> (project)->entries;
    *regions = (int) std::count_if (entries.begin(), entries.end(), [] (const auto& e) { return e.isRegion; });
    *markers = (int) entries.size() - *regions;
    return (int) entries.size();
}

int enumProjectMarkers2 (void* project, int index, bool* isRegion, double* position, double* regionEnd, const char** name, int* number)
{
    const auto& entries = static_cast<FakeProject*> (project)->entries;
    // An index past the end answers 0, which ends an enumeration; otherwise the result is the next
    // index. The name handed out points into the entry, so it holds only until that entry is
    // changed or removed.
    if (index < 0 || index >= (int) entries.size())
        return 0;
    const auto& e = entries[(size_t) index];
    *isRegion = e.isRegion;
    *position = e.position;
    *regionEnd = e.position;
    *name = e.name.c_str();
    *number = e.number;
    return index + 1;
}

int addProjectMarker2 (void* project, bool isRegion, double position, double, const char* name, int, int colour)
{
    auto& p = *static_cast<FakeProject*> (project);
    // The number the caller wishes for is ignored and the next free one is given and returned.
    p.entries.push_back ({ isRegion, position, name, p.nextNumber++, colour });
    p.changes.push_back ("add " + std::string (name));
    return p.entries.back().number;
}

bool setProjectMarker3 (void* project, int number, bool isRegion, double position, double, const char* name, int colour)
{
    auto& p = *static_cast<FakeProject*> (project);
    // Number and kind must both match, so a region with a marker's number is left alone. An
    // unknown number changes nothing and is not logged.
    for (auto& e : p.entries)
        if (e.number == number && e.isRegion == isRegion)
        {
            e = { isRegion, position, name, number, colour };
            p.changes.push_back ("set " + std::string (name));
            return true;
        }
    return false;
}

bool deleteProjectMarker (void* project, int number, bool isRegion)
{
    auto& p = *static_cast<FakeProject*> (project);
    const auto found = std::find_if (p.entries.begin(), p.entries.end(), [&] (const auto& e) { return e.number == number && e.isRegion == isRegion; });
    if (found == p.entries.end())
        return false;
    // Logged before the erase, which destroys the name and invalidates `found`.
    p.changes.push_back ("delete " + found->name);
    p.entries.erase (found);
    return true;
}

// Red goes in the lowest byte; white gives 0xffffff.
int colorToNative (int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

ReaperFunctionTable::Functions markerFunctions()
{
    ReaperFunctionTable::Functions f;
    f.EnumProjects = &enumProjects;
    f.CountProjectMarkers = &countProjectMarkers;
    f.EnumProjectMarkers2 = &enumProjectMarkers2;
    f.AddProjectMarker2 = &addProjectMarker2;
    f.SetProjectMarker3 = &setProjectMarker3;
    f.DeleteProjectMarker = &deleteProjectMarker;
    f.ColorToNative = &colorToNative;
    return f;
}

struct EditorHostMarksTest : ::testing::Test
{
    ReaperFunctionTable::Functions functions = markerFunctions();
    FakeProject& project = FakeProject::get();

    // The project outlives each test, so it is emptied here and numbering starts at 100 again.
    EditorHostMarksTest() { project = FakeProject(); }

    void exportMarks (const std::set<double>& marks, double markLength, const char* suffix = " (A)")
    {
        // Cleared so that `changes` shows the calls of this export alone.
        project.changes.clear();
        Editor::exportMarks ([this] { return &functions; }, marks, 600.0, markLength, suffix);
    }

    using Markers = std::vector<std::pair<double, std::string>>;
};
} // namespace

TEST_F (EditorHostMarksTest, MarksBecomeWhiteMarkersWhereTheirZonesEndAndStayInPlaceWhenRepeated)
{
    // The side begins at 600, and a marker stands at start + mark + mark length: 600 + 180 + 2 =
    // 782.
    exportMarks ({ 0.0, 180.0 }, 2.0);
    EXPECT_EQ (project.markers(), (Markers { { 602.0, "M 1 (A)" }, { 782.0, "M 2 (A)" } }));
    for (const auto& e : project.entries)
        EXPECT_EQ (e.colour, 0xffffff | 0x1000000);

    // Again: renamed in place, nothing added.
    exportMarks ({ 0.0, 180.0 }, 2.0);
    // Two "set" entries without "add" or "delete" show that the existing markers were reused.
    EXPECT_EQ (project.changes, (std::vector<std::string> { "set M 1 (A)", "set M 2 (A)" }));

    // A longer mark moves the markers: new ones, the old ones deleted by their side's suffix.
    exportMarks ({ 0.0, 180.0 }, 3.0);
    EXPECT_EQ (project.markers(), (Markers { { 603.0, "M 1 (A)" }, { 783.0, "M 2 (A)" } }));
}

TEST_F (EditorHostMarksTest, OtherSidesAndTheUsersMarkersSurviveButStrayMarkersOfTheSideGo)
{
    // Covers another side's suffix, a name without a suffix, a marker of this side that matches no
    // mark, a region, and a foreign marker at 602, exactly where mark 1 would go.
    project.entries = { { false, 700.0, "M 1 (B)", 1, 0 },
                        { false, 650.0, "Verse", 2, 0 },
                        { false, 900.0, "M 9 (A)", 3, 0 },
                        { true, 600.0, "Side A", 4, 0 },
                        // A foreign marker where mark 1 belongs blocks it.
                        { false, 602.0, "Chorus", 5, 0 } };
    exportMarks ({ 0.0, 60.0 }, 2.0);
    EXPECT_EQ (project.markers(), (Markers { { 602.0, "Chorus" }, { 650.0, "Verse" }, { 662.0, "M 2 (A)" }, { 700.0, "M 1 (B)" } }));
    // Five to start with, "M 9 (A)" removed and "M 2 (A)" added; the region counts here though
    // `markers()` omits it.
    EXPECT_EQ (project.entries.size(), 5u);

    // No marks (a side being deleted): the side's markers go.
    exportMarks ({}, 2.0);
    EXPECT_EQ (project.markers(), (Markers { { 602.0, "Chorus" }, { 650.0, "Verse" }, { 700.0, "M 1 (B)" } }));

    // Without sides the suffix is (OV).
    exportMarks ({ 10.0 }, 2.0, " (OV)");
    // The single entry also shows that markers with other suffixes were not touched.
    EXPECT_EQ (project.changes, (std::vector<std::string> { "add M 1 (OV)" }));
}

// The table is fetched through a callback, and the host may be gone at any fetch; the export has
// to stop there without using the earlier pointer.
TEST_F (EditorHostMarksTest, AHostThatGoesMidwayIsAskedNothingMore)
{
    // Fetch 1 serves the reading and fetch 2 adds the first marker. The third gives null, so the
    // marks at 10 and 20 are not added.
    int asked = 0;
    project.changes.clear();
    // Present for the reading and the first change only.
    Editor::exportMarks ([&]() -> const ReaperFunctionTable::Functions* { return ++asked <= 2 ? &functions : nullptr; },
                         { 0.0, 10.0, 20.0 }, 600.0, 2.0, " (A)");
    EXPECT_EQ (project.changes, (std::vector<std::string> { "add M 1 (A)" }));
    Editor::exportMarks ([] { return nullptr; }, { 0.0 }, 600.0, 2.0, " (A)");
    // Still the one change from before: with no table from the start, nothing is called.
    EXPECT_EQ (project.changes.size(), 1u);
}
