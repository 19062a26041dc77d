#pragma once

#include <juce_core/juce_core.h>

/** What the editor reads from the preferences page when the page reports a changed setting:
    the page implements it, and the editor finds it as the overlay in its dialog window.
    [message thread] */
class SettingsPage
{
public:
    virtual ~SettingsPage() = default;

    /** 1.25 when "125%" is on, else 1.5 when "150%" is on, else 1.0. */
    virtual float getScaleFactor() const = 0;
    /** The frame-rate slider's value (1 to 100). */
    virtual double getFrameRateValue() const = 0;
    /** The drag-sensitivity slider's value (1 to 200). */
    virtual double getMouseSensitivityValue() const = 0;
    /** "Linear" is on (else "Velocity"). */
    virtual bool isLinearSliderModeOn() const = 0;
    /** The mouse picture is on: a plain drag moves continuously (the invert tick box is off). */
    virtual bool isMousePictureOn() const = 0;
    /** "Check for updates (once per day)" is ticked. */
    virtual bool isCheckForUpdateOn() const = 0;
    /** "Highest quality rendering" is ticked. */
    virtual bool isHighestQualityRenderingOn() const = 0;

    /** Shows the outcome of an update check: the stored version and time when `errorText` is
        empty, else that the check failed with it ("http error status: 404"). */
    virtual void showUpdateStatus (const juce::String& errorText) = 0;
};
