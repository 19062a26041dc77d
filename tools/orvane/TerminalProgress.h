#pragma once

#include <cstdio>
#include <unistd.h>

namespace orvane
{
/** A one-line progress bar on standard error, drawn only when it is a terminal. */
class TerminalProgress
{
public:
    explicit TerminalProgress (bool wanted)
        : enabled (wanted && isatty (fileno (stderr)) != 0)
    {
    }

    /** Redraws the bar when the shown percentage changes; fraction runs from 0 to 1. */
    void update (double fraction)
    {
        if (! enabled)
            return;

        const int percent = fraction >= 1.0 ? 100 : fraction <= 0.0 ? 0
                                                                    : (int) (fraction * 100.0);

        if (percent == shownPercent)
            return;

        shownPercent = percent;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::fprintf (stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled, "", percent);
        std::fflush (stderr);
    }

    /** A failure's message then starts on a line of its own. */
    ~TerminalProgress() { finish(); }

    /** Ends the line of the bar. */
    void finish()
    {
        if (enabled && shownPercent >= 0)
            std::fputc ('\n', stderr);

        shownPercent = -1;
    }

private:
    bool enabled;
    int shownPercent = -1;
};
} // namespace orvane
