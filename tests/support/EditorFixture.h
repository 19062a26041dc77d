#pragma once

#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"
#include "ui/framework/QuorvaneEditor.h"

#include <array>
#include <initializer_list>

namespace testsupport
{
/** A processor in a fresh maker's folder whose configuration holds `values` (section, key,
    value) before an editor is built on it. */
struct EditorFixture
{
    ScopedDataFolder data;
    ZemOrvaneTwAudioProcessor processor { ProcessorHarness::testOptions() };

    explicit EditorFixture (std::initializer_list<std::array<const char*, 3>> values = {})
    {
        for (const auto& v : values)
            config().setConfigValue (v[0], v[1], v[2]);
    }

    ParamController& config() { return processor.getParamController(); }

    /** A configuration value, "<absent>" when there is none. */
    juce::String value (const char* section, const char* key)
    {
        juce::String text ("<absent>");
        config().getConfigValue (section, key, {}, text);
        return text;
    }
};

/** The editor base with its members in view, for probes that tests derive from it. */
struct EditorMembers : QuorvaneEditor
{
    using QuorvaneEditor::QuorvaneEditor;
    using QuorvaneEditor::asyncUrl;
    using QuorvaneEditor::copyAToBButton;
    using QuorvaneEditor::copyBToAButton;
    using QuorvaneEditor::currentOverlay;
    using QuorvaneEditor::curtain;
    using QuorvaneEditor::dialogContent;
    using QuorvaneEditor::dialogWindow;
    using QuorvaneEditor::framesPerSecond;
    using QuorvaneEditor::helpButton;
    using QuorvaneEditor::infoBanner;
    using QuorvaneEditor::infoBannerClosesOnPrepare;
    using QuorvaneEditor::latestVersion;
    using QuorvaneEditor::lookAndFeelOverlay;
    using QuorvaneEditor::platformServices;
    using QuorvaneEditor::nextPresetButton;
    using QuorvaneEditor::presetComboBox;
    using QuorvaneEditor::previousPresetButton;
    using QuorvaneEditor::productPageButton;
    using QuorvaneEditor::redoButton;
    using QuorvaneEditor::settingsButton;
    using QuorvaneEditor::stateAButton;
    using QuorvaneEditor::stateBButton;
    using QuorvaneEditor::timerThread;
    using QuorvaneEditor::toolbarHeight;
    using QuorvaneEditor::tooltipWindow;
    using QuorvaneEditor::uiScale;
    using QuorvaneEditor::undoButton;
};
} // namespace testsupport
