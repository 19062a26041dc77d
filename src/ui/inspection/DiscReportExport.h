#pragma once

#include <juce_core/juce_core.h>

class ZemOrvaneTwAudioProcessor;

/** The disc report of a processor as it stands: the selected side's live settings and texts
    are stored into its entry first (command 6), so that the report shows them, then every
    side's values are collected and written as the page. `projectName` is the name the report
    carries ("Untitled" when blank); `now` dates it. [message thread] Allocates; holds the audio
    thread out while the session is copied. */
juce::String makeDiscReportPage (ZemOrvaneTwAudioProcessor& processor, const juce::String& projectName, juce::Time now);
