/*
 * Checks the answers to two vendor-specific VST requests, served from a list of one continuous and
 * one stepped parameter. Request 8 tells whether a parameter has steps; request 27 reads a text
 * from the caller's buffer and writes the normalised value back over it. The return value is
 * either the handled code or 0.
 */
#include "framework/host/VendorParameterRequests.h"
#include "framework/parameters/DiscreteParameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr juce::pointer_sized_int handled = 0xbeef;

struct VendorParameterRequests : testing::Test
{
    VendorParameterRequests()
    {
        // The range -24 to 0 makes the expected positions easy to derive: -12 is halfway, and -6
        // is 18/24 or 0.75.
        parameters.add (0, std::make_unique<Parameter> ("trim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 0.0, 0.0));
        parameters.add (1, std::make_unique<DiscreteParameter> ("mode", "Mode", "", "Eco|Precise|Insane", 0, 2, 0, 0u));
    }

    ParamList parameters { 2 };
};
} // namespace

TEST_F (VendorParameterRequests, AsksWhetherAParameterHasSteps)
{
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 8, 1, nullptr, 0.0f), handled);
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 8, 0, nullptr, 0.0f), 0);
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 8, 99, nullptr, 0.0f), 0) << "dummy parameter";
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 8, (juce::pointer_sized_int) 1 << 40, nullptr, 0.0f), 0);
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 9, 1, nullptr, 0.0f), 0) << "other requests";
}

TEST_F (VendorParameterRequests, TurnsATextIntoANormalisedValueInPlace)
{
    struct Case
    {
        juce::pointer_sized_int parameter;
        const char* text;
        const char* expected;
    };
    // Numbers accept a comma as decimal separator and choices ignore case. "Precise" is value 1 of
    // 0..2, hence 0.5.
    const Case cases[] = {
        { 0, "-12", "0.500000" },
        { 0, "-6,0", "0.750000" },
        { 1, "insane", "1.000000" },
        { 1, "Precise", "0.500000" },
        { 0, "loud", "" }, // unreadable: an empty text
        { 1, "", "" },
        { 1, "\xff\xfe", "" },
    };

    for (const auto& c : cases)
    {
        char buffer[256] = {};
        std::strcpy (buffer, c.text);
        // Unreadable text counts as handled too, so only the emptied buffer tells the caller that
        // it failed.
        EXPECT_EQ (answerVstManufacturerSpecific (parameters, 27, c.parameter, buffer, 0.0f), handled);
        EXPECT_STREQ (buffer, c.expected) << "parameter " << c.parameter << ", text \"" << c.text << "\"";
    }

    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 27, 0, nullptr, 0.0f), handled) << "no buffer, no write";
}

TEST_F (VendorParameterRequests, ReadsAndWritesWithinTheTextBuffer)
{
    // A host text that fills its 256 bytes without a terminator (a huge number): read no
    // further than the buffer, write a terminated answer into it.
    std::vector<char> buffer (256, '7');

    // The digits form a number far above the mode's maximum of 2, so the position is limited to 1.
    EXPECT_EQ (answerVstManufacturerSpecific (parameters, 27, 1, buffer.data(), 0.0f), handled);
    EXPECT_STREQ (buffer.data(), "1.000000");
}
