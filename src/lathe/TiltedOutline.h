#pragma once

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

/** Four candidates side by side; only where fourAtATimeRuns(). */
void fourAtATime (const Tip& tip, int halfWindow, const double* walls, double* ys, double* hs) noexcept;

/** True when the processor runs fourAtATime(). [any thread] */
bool fourAtATimeRuns() noexcept;
} // namespace TiltedOutline
