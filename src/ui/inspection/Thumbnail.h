#pragma once

#include "ui/theme/ScalableComp.h"
#include "ui/view3d/InspectionRecords.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The waveform strip of the inspection page, drawn from its own audio thumbnail, which the
    owner fills: with no channel chosen, two channels as two symmetric bands (the groove's sum and
    difference); with a channel chosen, that channel alone, and with `oneSided` only the upper
    half of its envelope, rising from the bottom edge. The fill is a vertical gradient built from
    a heat-map ramp. The strip shows [viewStart, viewStart + length / zoom] in zoom mode, else
    [viewStart, viewStart + max (length, 10 s)]. [message thread] */
class ThumbnailComponent : public juce::Component, private juce::ChangeListener
{
public:
    ThumbnailComponent();
    ~ThumbnailComponent() override;

    void paint (juce::Graphics&) override;

    /** Rebuilds the fill for a strip `height` pixels high from a heat-map ramp whose thresholds
        are divided by `valueScale` (0 counts as 1): cold up to a0, normal from a1 to a3, hot from
        a4, positions from 0 at the bottom to 1 at the top, and repaints. A ramp whose cold
        threshold lies above the full scale (a0 > 1) only recolours the first two stops of the
        current fill in the lightened cold colour, without a repaint. */
    void setColourRamp (const HeatMapRamp& ramp, float height, float valueScale);

    int channel = -1;  // the thumbnail channel to draw; -1 for all (two bands)
    juce::ColourGradient fill;
    double knownLength = 1.0;  // seconds; the owner keeps the thumbnail's length here
    double zoom = 1.0;
    float verticalZoom = 1.0f;  // level drawn at the band's edge: 1 / verticalZoom
    double viewStart = 0.0;  // seconds at the left edge
    bool oneSided = false;

    /** A thumbnail of one sample per thumbnail sample, filled with `data` when `sampleRate` is
        positive and finite (else empty), for setThumbnail. No listener hears it. [any thread] */
    std::unique_ptr<juce::AudioThumbnail> makeThumbnail (const juce::AudioBuffer<float>& data, double sampleRate);

    /** Draws from `newThumbnail` from now on (an empty one for null) and repaints. */
    void setThumbnail (std::unique_ptr<juce::AudioThumbnail> newThumbnail);

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    /** Never null. */
    std::unique_ptr<juce::AudioThumbnail> thumbnail;

    bool zoomMode = false;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
};

/** The rulers over and under the waveform strip: the zero lines of the shown channels, alternate
    revolutions as dark bands in the ruler band at the bottom, faint lines at whole seconds and
    their "mm:ss" labels of the project time, thinned out as the seconds get narrower. Zoom and
    view start follow the strip's. [message thread] */
class ThumbnailRulers : public ScalableComp
{
public:
    void paint (juce::Graphics&) override;

    /** The label of a whole second of project time: "mm:ss", minutes not wrapped, with a "-"
        before the magnitude of a time before the project's start. */
    static juce::String secondsLabel (juce::int64 seconds);

    double timeOffset = 0.0;        // project time at which the inspected audio starts
    double revolutionLength = -1.0; // seconds per revolution (60 / rpm); none while not positive
    bool oneSided = false;          // kept equal to the strip's
    int leftMargin = 20;
    int rulerHeight = 20;           // the band at the bottom, below the strip
    double zoom = 1.0;              // kept equal to the strip's
    double viewStart = 0.0;         // kept equal to the strip's

    const ThumbnailComponent* thumbnailComponent = nullptr;  // not owned

private:
    void paintZeroLines (juce::Graphics&, int numChannels, int chosenChannel, int stripHeight) const;
};
