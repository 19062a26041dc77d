#pragma once

#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/SettingsPage.h"

namespace testsupport
{
/** The preferences page as the editor reads it: its values are fields, the update statuses
    it was asked to show are recorded (an empty text for a successful check). */
struct FakeSettingsPage : WindowOverlay, SettingsPage
{
    FakeSettingsPage() : WindowOverlay ("PREFERENCES") {}

    float scaleFactor = 1.0f;
    double frameRate = 25.0, sensitivity = 100.0;
    bool linear = false, mousePicture = true, checkForUpdate = false, highestQuality = false;

    float getScaleFactor() const override { return scaleFactor; }
    double getFrameRateValue() const override { return frameRate; }
    double getMouseSensitivityValue() const override { return sensitivity; }
    bool isLinearSliderModeOn() const override { return linear; }
    bool isMousePictureOn() const override { return mousePicture; }
    bool isCheckForUpdateOn() const override { return checkForUpdate; }
    bool isHighestQualityRenderingOn() const override { return highestQuality; }

    juce::StringArray statusShown;
    void showUpdateStatus (const juce::String& errorText) override { statusShown.add (errorText); }
};
} // namespace testsupport
