#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport
{
/** Milliseconds of JUCE's high-resolution counter. */
inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** A speck that its owner repaints on every frame of the editor, as the frames repaint its
    meters: when it was painted shows when the editor painted. [message thread] */
struct FramePaintProbe : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        paintTimes.push_back (nowMs());
    }

    /** The first paint after `t`, or a negative time. */
    double firstPaintAfter (double t) const
    {
        for (const double painted : paintTimes)
            if (painted > t)
                return painted;
        return -1.0;
    }

    /** Paints after `from` up to `to`. */
    int paintsBetween (double from, double to) const
    {
        return (int) std::count_if (paintTimes.begin(), paintTimes.end(), [=] (double t) { return t > from && t <= to; });
    }

    /** The longest time without a paint between `from` and `to`, leaving out the time the
        test itself spent in `busy` (a screen grab). */
    double longestGap (double from, double to, juce::Range<double> busy = {}) const
    {
        double longest = 0.0, previous = from;
        const auto gapTo = [&] (double t) {
            longest = std::max (longest, t - previous - busy.getIntersectionWith ({ previous, t }).getLength());
            previous = t;
        };
        for (const double painted : paintTimes)
            if (painted > from && painted <= to)
                gapTo (painted);
        gapTo (to);
        return longest;
    }

    std::vector<double> paintTimes;
};

/** How long messages wait for the message thread: a thread of its own posts one every 5 ms and
    each notes how late it ran, so a stretch in which the message thread is blocked shows as the
    wait of the messages posted in it (to within 5 ms). [any thread] */
class MessageLatencyProbe
{
public:
    MessageLatencyProbe() : thread ([this] { run(); }) {}

    ~MessageLatencyProbe()
    {
        state->stop = true;
        thread.join();
    }

    /** The longest wait of a message posted between `from` and `to`, less the time the test
        itself spent in `busy` (a screen grab). */
    double longestWait (double from, double to, juce::Range<double> busy = {}) const
    {
        const std::scoped_lock lock (state->mutex);
        double longest = 0.0;
        for (const auto& [posted, ran] : state->messages)
            if (posted >= from && posted <= to)
                longest = std::max (longest, ran - posted - busy.getIntersectionWith ({ posted, ran }).getLength());
        return longest;
    }

private:
    struct State
    {
        std::atomic<bool> stop { false };
        mutable std::mutex mutex;
        std::vector<std::pair<double, double>> messages;
    };

    void run()
    {
        while (! state->stop)
        {
            juce::MessageManager::callAsync ([s = state, posted = nowMs()] {
                const std::scoped_lock lock (s->mutex);
                s->messages.emplace_back (posted, nowMs());
            });
            juce::Thread::sleep (5);
        }
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;
};
} // namespace testsupport
