#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

namespace testsupport
{
/** How long a fuzz test runs: the short run of every test pass, or a long one on request.
    ORVANE_LONG_FUZZ=1 runs `longIterations` for each of the given seeds and five more;
    ORVANE_FUZZ_ITERATIONS=N and ORVANE_FUZZ_SEEDS=a,b,c set either explicitly. */
struct FuzzRun
{
    int iterations = 0;
    std::vector<juce::int64> seeds;

    FuzzRun (int shortIterations, int longIterations, std::vector<juce::int64> shortSeeds)
        : iterations (shortIterations)
        , seeds (std::move (shortSeeds))
    {
        if (juce::String (std::getenv ("ORVANE_LONG_FUZZ")) == "1")
        {
            iterations = longIterations;
            for (juce::int64 extra : { 11, 23, 37, 41, 59 })
                seeds.push_back (extra);
        }

        if (const auto* count = std::getenv ("ORVANE_FUZZ_ITERATIONS"))
            iterations = juce::jmax (1, juce::String (count).getIntValue());

        if (const auto* list = std::getenv ("ORVANE_FUZZ_SEEDS"))
        {
            seeds.clear();
            for (const auto& seed : juce::StringArray::fromTokens (list, ",", {}))
                seeds.push_back (seed.trim().getLargeIntValue());
        }
    }
};
} // namespace testsupport
