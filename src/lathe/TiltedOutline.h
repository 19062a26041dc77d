#pragma once

#include <array>

/** The tilted stylus tip resting on each candidate of a contact window, several candidates at a
    time, each rounded exactly as one alone: for the candidate k samples from the centre on the
    wall s, x = k·step·cos θ - s·sin θ, Y = s·cos θ + k·step·sin θ and H = b·sqrt(1 - x²/a²), with
    H NaN where |x| > a (the tip reaches past its own length and cannot touch there).

    `walls`, `ys` and `hs` hold the window's 2n + 1 candidates oldest first, and room for the
    whole group of lanes the last ones fall in (up to 3 more); the outline past the window is
    of no use. [audio thread] Never allocates.
*/
namespace TiltedOutline
{
/** Semi-axes a (along the groove) and b (across the wall), the tracking error θ, groove
    length per sample. */
struct Tip
{
    double a, b, cosine, sine, step;
};

/** Two candidates side by side, on any processor. */
void twoAtATime (const Tip& tip, int halfWindow, const double* walls, double* ys, double* hs) noexcept;

/** One contact window: its walls, where its outline goes, and +1 on the first wall of the
    groove, -1 on the second. */
struct Window
{
    const double* walls;
    double* ys;
    double* hs;
    double sign;
};

/** The window index of the candidate the tilted tip rests on: the first of the highest
    w = sign·Y + H among the candidates that can touch, -1 when none can. Outlines four
    candidates side by side into the window's `ys` and `hs` and picks the winner in the same
    pass; only where fourAtATimeRuns(). */
int restingCandidate (const Tip& tip, int halfWindow, const Window& window) noexcept;

/** restingCandidate() of two windows of the same tip and size (the two walls of a groove),
    worked out side by side so that their divisions and square roots overlap. */
std::array<int, 2> restingCandidates (const Tip& tip, int halfWindow, const std::array<Window, 2>& windows) noexcept;

/** True when the processor runs restingCandidate(). [any thread] */
bool fourAtATimeRuns() noexcept;
} // namespace TiltedOutline
