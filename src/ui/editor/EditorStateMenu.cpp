// The context menu's state items: copying and pasting the processors set or the lathe set, the
// meter settings chosen in the meters' menus, and pasted texts applied, a lathe reference first
// expanded into its standard set-up.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "framework/processor/StateText.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/framework/PlatformServices.h"

#include <array>
#include <cmath>

namespace
{
// Ids above this are left alone by the meter branch of handleStateMenuResult; without the bound,
// anything past the calibrations would be taken as a VU calibration.
constexpr int lastMenuItemId = 299999;
/** The PPM calibrations' ids lie within this many of their base's -50 ... +49. */
constexpr int ppmCalibrationSpan = 50;

// The two sets are complements: with true the test accepts the indices isProcessorsIndex names,
// with false all the others, so no index is in both. The flag is captured by value, so the
// returned test may outlive this call.
StateText::IndexSet setOf (bool processors)
{
    return [processors] (int index) { return ZemOrvaneTwAudioProcessorEditor::isProcessorsIndex (index) == processors; };
}

//==============================================================================
// The standard lathe set-ups of a lathe reference.
const juce::String referenceTag { "<ZEMOrvaneREF" };

/** Disc diameter limits (mm) of 7, 10 and 12 inch discs. */
constexpr std::array<std::pair<double, double>, 3> discDiameters { { { 97.4, 168.3 }, { 106.4, 241.8 }, { 106.4, 292.6 } } };
/** Initial groove width (um; mil) and land (um; mil) of a normal and a deep groove. */
constexpr std::array<double, 2> initialWidthUm { 65.0, 75.0 };
constexpr std::array<double, 2> initialWidthMil { 2.0, 3.0 };
// The first value lies a hair under 12.5, so it is not on the tie between 12 and 13 when
// expandLatheReference writes it without decimals.
constexpr std::array<double, 2> landUm { 12.499999999999998, 24.999999999999996 };
constexpr std::array<double, 2> landMil { 0.5, 1.0 };
/** Fixed pitch (mm per turn) of a normal and a deep groove. */
constexpr std::array<double, 2> fixedPitchMm { 7.0, 6.0 };

/** The text of attribute `name` anywhere in `rest`: after `name="` (any case) up to the next
    quote or the end; empty when the name is not there. */
juce::String referenceValue (const juce::String& rest, const juce::String& name)
{
    // With the =" in the key, a longer attribute name that merely begins with this one is not
    // matched. In ` GrooveWidthPreset="Deep"` the key is 19 characters long and found at 1, so the
    // value runs from 20 up to the quote at 24.
    const auto key = name + "=\"";
    const int at = rest.indexOfIgnoreCase (key);
    if (at < 0)
        return {};
    const int start = at + key.length();
    const int end = rest.indexOfChar (start, '"');
    return end < 0 ? rest.substring (start) : rest.substring (start, end);
}
} // namespace

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& callerItems)
{
    // The caller's menu is const, so a copy is extended; its items stay above the two submenus.
    juce::PopupMenu menu (callerItems);
    juce::PopupMenu copyMenu, pasteMenu;
    copyMenu.addItem (copyProcessorsItem, "Copy Processors State");
    copyMenu.addItem (copyLatheItem, "Copy Lathe State");
    pasteMenu.addItem (pasteProcessorsItem, "Paste Processors State");
    pasteMenu.addItem (pasteLatheItem, "Paste Lathe State");
    menu.addSubMenu ("Copy Special", copyMenu);
    menu.addSubMenu ("Paste Special", pasteMenu);
    menu.addSeparator();
    QuorvaneEditor::showContextMenu (event, menu);
}

void ZemOrvaneTwAudioProcessorEditor::handleStateMenuResult (int itemId, juce::Component* origin)
{
    // The base class gets every id first. The blocks below each test for their own ids, so an id
    // they do not know passes through without effect.
    QuorvaneEditor::handleStateMenuResult (itemId, origin);

    if (itemId == copyProcessorsItem || itemId == copyLatheItem)
    {
        juce::String text;
        {
            // The lock covers only the writing of the text; it is released at the end of this
            // scope, before the clipboard is touched.
            const juce::ScopedLock lock (paramController->getLock());
            text = StateText::writeSet (paramController->getManager(), setOf (itemId == copyProcessorsItem));
        }
        getPlatformServices().copyText (text);
    }

    if (itemId == pasteProcessorsItem || itemId == pasteLatheItem)
    {
        const auto pasted = pastedStateText();
        if (! pasted)
            return;
        // The text is cut down to the chosen set before it is applied, and an empty remainder
        // changes nothing. A lathe reference is still unexpanded here, because the expansion
        // happens in applyPastedText.
        const auto filtered = StateText::filterToSet (*pasted, paramController->getManager(), setOf (itemId == pasteProcessorsItem));
        if (filtered.isNotEmpty())
            applyPastedText (filtered);
    }

    // Copying and pasting work from any component, but the meter items count only when the menu
    // was opened on the editor itself. A null origin ends here too.
    if (dynamic_cast<ZemOrvaneTwAudioProcessorEditor*> (origin) == nullptr)
        return;

    if (itemId == pitchTypeItemBase || itemId == pitchTypeItemBase + 1)
        setParameterPlain (ParamIndex::LatheMeterPitchType, itemId - pitchTypeItemBase);
    else if (itemId >= levelTypeItemBase && itemId <= lastMenuItemId)
    {
        // Three settings share this id range, so the order of the tests matters: the level types
        // first, then the PPM calibrations, and whatever is left up to lastMenuItemId is a VU
        // calibration.
        const auto& levelType = paramController->getManager().getParameter (ParamIndex::LatheLevelMeterType);
        const int choice = itemId - levelTypeItemBase;
        // The parameter's own limits decide which ids are level types. Calibration ids count half
        // steps from their base: ten above the PPM base sets 5.0, and the PPM span reaches from
        // -25.0 to 24.5.
        if (choice >= levelType.getIntMinimum() && choice <= levelType.getIntMaximum())
            setParameterPlain (ParamIndex::LatheLevelMeterType, choice);
        else if (itemId >= ppmCalibrationItemBase - ppmCalibrationSpan && itemId < ppmCalibrationItemBase + ppmCalibrationSpan)
            setParameterPlain (ParamIndex::PPMMeterCalibration, (itemId - ppmCalibrationItemBase) * 0.5);
        else
            setParameterPlain (ParamIndex::VUMeterCalibration, (itemId - vuCalibrationItemBase) * 0.5);
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::applyPastedText (const juce::String& text)
{
    // The reference is expanded first, as apply is given plain state text. The host is
    // synchronised only when apply returns more than zero.
    if (StateText::apply (expandLatheReference (text), *paramController) > 0)
        productProcessor.syncParametersToHost();
}

// Works all or nothing: without the tag, with nothing after it, or with one of the four choices
// absent or unreadable, the text comes back unchanged. Otherwise a new state text is built, and
// whatever stood before the tag is dropped.
juce::String ZemOrvaneTwAudioProcessorEditor::expandLatheReference (const juce::String& text)
{
    const int tagAt = text.indexOfIgnoreCase (referenceTag);
    const auto rest = tagAt < 0 ? juce::String() : text.substring (tagAt + referenceTag.length());
    if (rest.isEmpty())
        return text;

    // The four choices, read the way these settings read text: a choice's label or a number,
    // clamped to the choices.
    DiscreteParameter grooveWidth ("GrooveWidthPreset", "Groove Width", {}, "Normal|Deep", 0, 1, 0, 0);
    DiscreteParameter pitchMode ("PitchModePreset", "Pitch Mode", {}, "Variable Pitch|Fixed Pitch", 0, 1, 0, 0);
    DiscreteParameter units ("ImperialDistances", "Imperial Distances", {}, "Metric|Imperial", 0, 1, 0, Parameter::DispatchFirst);
    DiscreteParameter discSize ("DiscDiameterType", "Disc Diameter", "\"", "7|10|12", 0, 2, 2, 0);
    // The ids of these temporary parameters double as the attribute names looked up in the
    // reference. Their initial values never reach the result, since each choice must be given.
    for (auto* choice : { &grooveWidth, &pitchMode, &units, &discSize })
    {
        const auto valueText = referenceValue (rest, choice->getId());
        float normalised = 0.0f;
        if (valueText.isEmpty() || ! choice->textToNormalised (valueText, normalised))
            return text;
        // Stored in the temporary parameter so that getValue below yields the choice; no parameter
        // of the processor is touched yet.
        choice->setNormalisedValue (normalised, true, 0xffff);
    }

    // Rounds to the nearest choice, so a value of 0.9999 left by the normalised conversion gives 1
    // and not 0. The results index the tables above, which therefore need one entry per choice, in
    // the order of the labels.
    const auto index = [] (const Parameter& p) { return (size_t) std::floor (p.getValue() + 0.5); };
    const size_t g = index (grooveWidth), d = index (discSize);
    const bool fixedPitch = index (pitchMode) == 1, imperial = units.getValue() >= 0.5;
    using ParameterText::formatFixed;

    // Only the groove width and the land follow the units, marked by a trailing "i"; the disc
    // diameters and the fixed pitch stay in mm. A deep groove with imperial units gives "3.00i"
    // and "1.0i", and a 12 inch disc a minimum of "106.4". The fixed pitch is written even when
    // variable pitch is chosen.
    const std::pair<const char*, juce::String> generated[] = {
        { "MinimalGrooveWidthUM", formatFixed (55.0, 1) },
        { "MarkPitchMM", formatFixed (0.5, 1) },
        { "MarkLengthSec", formatFixed (2.0, 1) },
        { "dBFS_for_0_dB", formatFixed (juce::Decibels::gainToDecibels (juce::Decibels::decibelsToGain (-6.0)), 1) },
        { "cm_sec_for_0_dB", formatFixed (7.0, 1) },
        { "PreviewLookaheadR", "1/2" },
        { "PreviewOffset", formatFixed (juce::Decibels::gainToDecibels (juce::Decibels::decibelsToGain (0.0)), 1) },
        { "FixedPitchR_mm", formatFixed (fixedPitchMm[g], 1) },
        { "FixedPitchMode", fixedPitch ? "1" : "0" },
        { "DynamicLandControl", formatFixed (0.0, 0) },
        { "InitialGrooveWidthUM", imperial ? formatFixed (initialWidthMil[g], 2) + "i" : formatFixed (initialWidthUm[g], 1) },
        { "LandUM", imperial ? formatFixed (landMil[g], 1) + "i" : formatFixed (landUm[g], 0) },
        { "DiscDiameterMinMM", formatFixed (discDiameters[d].first, 1) },
        { "DiscDiameterMaxMM", formatFixed (discDiameters[d].second, 0) },
        { "HPType", "Static" },
        { "EllipticalHPType", "Static" },
        { "VelocityLPType", "Static" },
    };

    juce::String expanded ("<ZEMOrvane ");
    for (const auto& [name, value] : generated)
        expanded << name << "=\"" << value << "\" ";
    // The reference's remaining text follows the generated attributes, so its own attributes are
    // kept and its ending closes the new tag.
    return expanded + " " + rest;
}
