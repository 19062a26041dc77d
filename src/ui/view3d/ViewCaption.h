#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The two short captions of the 3D view (one drawn on the environment images, one over the
    view by its overlay). The program keeps each as a 16-byte block enciphered with
    juce::BlowFish under a key of its own; deciphered, a block is text up to its first zero
    byte. This keeps the texts out of the binary's plain strings; it hides nothing.
*/
namespace viewcaption
{
using Block = std::array<juce::uint8, 16>;

/** The block's text: each 8-byte half deciphered as two little-endian words, the bytes up to
    the first zero taken as Latin-1. [any thread] */
juce::String decipher (const Block& block);

/** The block of `text` (at most 15 characters; longer texts are cut), for authoring. */
Block encipher (const juce::String& text);

/** The caption on the environment images. */
juce::String environmentCaption();

/** The caption the overlay draws over the view. */
juce::String overlayCaption();
} // namespace viewcaption
