/*
 * Checks that caption texts survive being enciphered into fixed-size blocks and deciphered again:
 * the stored captions yield their texts, up to fifteen characters come back unchanged, and a
 * longer text is cut.
 */
#include "ui/view3d/ViewCaption.h"

#include <gtest/gtest.h>

using namespace viewcaption;

TEST (ViewCaption, TheStoredBlocksDecipherToTheirTexts)
{
    EXPECT_EQ (environmentCaption(), "ZEM Orvane");
    EXPECT_EQ (overlayCaption(), "Orvane 3D view");
}

TEST (ViewCaption, TextUpToFifteenCharactersSurvivesTheRoundTrip)
{
    for (const juce::String text : { "", "a", "ZEM Orvane", "fifteen chars!!" })
    {
        const auto block = encipher (text);
        EXPECT_EQ (decipher (block), text);
        // The text is not readable in the block.
        if (text.isNotEmpty())
        {
            EXPECT_NE (juce::String::fromUTF8 (reinterpret_cast<const char*> (block.data()), (int) block.size()).substring (0, text.length()), text);
        }
    }
    // The sixteenth byte stays the terminating zero.
    EXPECT_EQ (decipher (encipher ("sixteen chars!!!")), "sixteen chars!!");
}

TEST (ViewCaption, ADecipheredBlockIsNeverLongerThanSixteenCharacters)
{
    Block block {};
    // The same value in every byte is no output of encipher, so decipher itself has to bound the
    // length.
    block.fill (0xa7);
    EXPECT_LE (decipher (block).length(), 16);
}
