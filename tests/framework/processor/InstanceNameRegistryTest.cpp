/*
 * Checks how processor instances get distinct names and how they share one typeface store.
 * Constructing a RecordingProcessor adds it to InstanceNameRegistry and destroying it takes it
 * out, so the tests steer the registry through object lifetimes and through
 * makeUniqueInstanceName, whose second argument set to true demands a numbered name. The registry
 * and the store slot are shared by the whole process, so the exact counts hold only if no instance
 * or store is left over from an earlier test. Code that walks the registry holds its mutex
 * throughout.
 */
#include "framework/processor/InstanceNameRegistry.h"
#include "framework/processor/TypefaceStoreHolder.h"
#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testsupport::RecordingProcessor;

namespace
{
struct InstanceNameTest : ::testing::Test
{
    // As a fixture member it is built before the processors in a test body and destroyed after
    // them.
    testsupport::ScopedDataFolder data;
};

/** A store that counts how many of its kind are alive. */
struct CountedStore : TypefaceStoreHolder::Store
{
    CountedStore() { ++alive; }
    ~CountedStore() override { --alive; }
    static inline std::atomic<int> alive { 0 };
};

// The factory runs only when no store is held, so repeated calls return the same pointer. Called
// while a store is still being created, it returns null.
TypefaceStoreHolder::Store* useTypefaces()
{
    return TypefaceStoreHolder::getOrCreate ([]
                                             { return std::make_unique<CountedStore>(); });
}
} // namespace

TEST_F (InstanceNameTest, APlainNameIsTakenWhenNoOtherInstanceCarriesIt)
{
    RecordingProcessor self, other;
    other.makeUniqueInstanceName ("Bass", false);

    // The instance's own name does not count against it, but it is not free either.
    self.makeUniqueInstanceName (self.getInstanceName(), false);
    EXPECT_EQ (self.getInstanceName(), "ZEM Orvane (1)");
    EXPECT_FALSE (self.isInstanceNameDefault());
    EXPECT_FALSE (self.isInstanceNameFree ("ZEM Orvane (1)"));
    EXPECT_FALSE (self.isInstanceNameFree ("Bass"));
    EXPECT_TRUE (self.isInstanceNameFree ("bass")); // names compare case-sensitively

    const struct
    {
        const char* otherName;
        const char* requested;
        const char* expected;
    } cases[] = {
        { "Bass", "Lead", "Lead" },
        { "Mix 10", "Mix 10", "Mix (1)" }, // word, space, number: numbered from the word
        { "Mix10", "Mix10", "Keep" }, // no space: the old name stays
        { "Mix (1)", "Mix (1)", "Keep" }, // a trailing ")" is no number
        { "Mix \xd9\xa3", "Mix \xd9\xa3", "Keep" }, // nor is a digit outside 0 to 9
        { "", "", "Keep" }, // a taken empty name changes nothing
    };

    for (const auto& c : cases)
    {
        // Each row starts from "Keep", so an expected "Keep" proves that the request changed
        // nothing. It also drops the result of the row before, such as "Lead" or "Mix (1)".
        self.makeUniqueInstanceName ("Keep", false);
        other.makeUniqueInstanceName (juce::CharPointer_UTF8 (c.otherName), false);
        self.makeUniqueInstanceName (juce::CharPointer_UTF8 (c.requested), false);
        EXPECT_EQ (self.getInstanceName(), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.requested;
        EXPECT_FALSE (self.isInstanceNameDefault());
    }

    // A free empty name is set like any other.
    other.makeUniqueInstanceName ("Bass", false);
    // Moving the other instance to "Bass" has just freed the empty name it took in the last row.
    self.makeUniqueInstanceName ({}, false);
    EXPECT_EQ (self.getInstanceName(), "");
}

TEST_F (InstanceNameTest, ANumberedNameAlwaysCarriesTheFirstFreeNumber)
{
    RecordingProcessor first, second, third;
    first.makeUniqueInstanceName ("Mix (1)", false);
    // "Mix 3" is free and is taken as it stands. It does not use up number 3 of the bracketed
    // series.
    third.makeUniqueInstanceName ("Mix 3", false);

    second.makeUniqueInstanceName ("Mix", true);
    EXPECT_EQ (second.getInstanceName(), "Mix (2)");
    EXPECT_FALSE (second.isInstanceNameDefault());

    // A taken "Mix 3" goes the same way; "Mix" alone being free does not matter.
    second.makeUniqueInstanceName ("Mix 3", false);
    // "Mix (1)" belongs to the first instance, while "Mix (2)" is held by the asking instance
    // itself and so counts as available.
    EXPECT_EQ (second.getInstanceName(), "Mix (2)");

    // An empty request with a forced number falls back to the default name, and number 1 is free
    // because all three instances have been renamed.
    second.makeUniqueInstanceName ({}, true);
    EXPECT_EQ (second.getInstanceName(), "ZEM Orvane (1)");
    EXPECT_TRUE (second.isInstanceNameDefault());
}

TEST_F (InstanceNameTest, TheRegistryListsLiveInstancesByAddress)
{
    auto a = std::make_unique<RecordingProcessor>();
    auto b = std::make_unique<RecordingProcessor>();
    {
        const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
        const auto& instances = InstanceNameRegistry::getInstances();
        ASSERT_EQ (instances.size(), 2u);
        // The set is ordered by pointer value, so its first entry has the lowest address.
        EXPECT_LT (*instances.begin(), *instances.rbegin());
        EXPECT_EQ (instances.count (a.get()) + instances.count (b.get()), 2u);
    }
    a.reset();
    const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
    EXPECT_EQ (InstanceNameRegistry::getInstances().size(), 1u);
}

TEST_F (InstanceNameTest, TheTypefaceStoreIsReleasedWithTheLastInstance)
{
    auto first = std::make_unique<RecordingProcessor>();
    auto second = std::make_unique<RecordingProcessor>();
    auto* store = useTypefaces();
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (useTypefaces(), store);
    EXPECT_EQ (CountedStore::alive, 1);

    first.reset();
    EXPECT_EQ (CountedStore::alive, 1);
    second.reset();
    EXPECT_EQ (CountedStore::alive, 0);
    EXPECT_FALSE (TypefaceStoreHolder::holdsStore());

    RecordingProcessor later;
    // The slot can be filled again after the last instance emptied it.
    EXPECT_NE (useTypefaces(), nullptr);
    EXPECT_EQ (CountedStore::alive, 1);
    TypefaceStoreHolder::release();
}

// No processor exists here to release the store on destruction, so the test has to call release()
// itself.
TEST (TypefaceStoreHolder, ACreationThatAsksForTheStoreGetsNothing)
{
    // A non-null start value, never dereferenced, shows that the nested call really ran and
    // returned null.
    TypefaceStoreHolder::Store* seenInside = reinterpret_cast<TypefaceStoreHolder::Store*> (1);
    auto* store = TypefaceStoreHolder::getOrCreate ([&]
                                                    {
                                                        seenInside = useTypefaces();
                                                        return std::make_unique<CountedStore>(); });
    EXPECT_EQ (seenInside, nullptr);
    EXPECT_NE (store, nullptr);
    EXPECT_EQ (CountedStore::alive, 1);
    TypefaceStoreHolder::release();
    TypefaceStoreHolder::release(); // an empty slot stays empty
    EXPECT_EQ (CountedStore::alive, 0);

    // A factory that yields null leaves the slot empty.
    EXPECT_EQ (TypefaceStoreHolder::getOrCreate ([]
                                                 { return nullptr; }),
               nullptr);
    EXPECT_FALSE (TypefaceStoreHolder::holdsStore());
}

TEST_F (InstanceNameTest, NamesStayUniqueWhileInstancesComeAndGoOnSeveralThreads)
{
    std::atomic<bool> duplicate { false };
    std::atomic<int> running { 4 };

    auto checkUnique = [&]
    {
        // Held for the whole loop so that the names form one snapshot. Without it, an instance
        // could be renamed or destroyed halfway through.
        const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
        juce::StringArray names;
        for (auto* instance : InstanceNameRegistry::getInstances())
            names.add (instance->getInstanceName());
        const auto count = names.size();
        // The false argument keeps the comparison case-sensitive, as the naming rule is.
        names.removeDuplicates (false);
        if (names.size() != count)
            duplicate = true;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
                              {
                                  for (int round = 0; round < 6; ++round)
                                  {
                                      RecordingProcessor processor;
                                      // Threads in the same round compete for one name: if "Mix 2"
                                      // is taken, the next gets "Mix (1)".
                                      processor.makeUniqueInstanceName ("Mix " + juce::String (round), false);
                                      // No lock spans the check and the rename, so
                                      // makeUniqueInstanceName has to settle uniqueness by itself.
                                      if (processor.isInstanceNameFree ("Lead"))
                                          processor.makeUniqueInstanceName ("Lead", true);
                                      checkUnique();
                                      juce::ignoreUnused (t);
                                  }
                                  // Counted down after the last round's processor is gone, which
                                  // ends the polling loop in the main thread.
                                  --running; });

    while (running > 0)
        checkUnique();

    // Joining is still needed once the count is zero, since destroying a joinable std::thread
    // terminates the program.
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (duplicate);
    const juce::ScopedLock lock (InstanceNameRegistry::getMutex());
    EXPECT_TRUE (InstanceNameRegistry::getInstances().empty());
}
