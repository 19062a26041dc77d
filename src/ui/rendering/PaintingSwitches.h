#pragma once

/** The editor's painting shortcuts, each of which can be turned back to JUCE's own path, so
    that the editor frame benchmark can measure what each one buys per frame. All are on in the
    product; nothing but a benchmark or a test turns one off. [message thread] */
namespace rendering
{
struct PaintingSwitches
{
    /** Drawings that come back unchanged are kept as pictures (off: drawn every time). */
    bool keptPictures = true;
};

/** The switches in force. */
PaintingSwitches& paintingSwitches() noexcept;
} // namespace rendering
