// The view settings of the inspection page's two modes in the product configuration: read and
// applied each time the page is shown, written when the user leaves it or the page goes.
// Configuration texts are outside input: whatever they hold, the controls get values they have.

#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "ui/inspection/InspectionPage.h"

#include <cmath>

namespace
{
constexpr const char* grooveSection = "microscopeView";
constexpr const char* discSection = "discModelView";
constexpr int maximumPreroll = 4;

/** One section's settings as the configuration holds them, with the defaults of missing keys. */
class StoredSettings
{
public:
    StoredSettings (ParamController* controller, const char* sectionName) : paramController (controller), section (sectionName) {}

    /** The key's text, or none when it is missing. */
    std::optional<juce::String> text (const char* key) const
    {
        juce::String value;
        if (paramController != nullptr && paramController->getConfigValue (section, key, {}, value))
            return value;
        return std::nullopt;
    }

    /** A number; "nan", "inf" and their kin count as missing, any other text that is no number
        as 0. */
    double number (const char* key, double fallback) const
    {
        const auto stored = text (key);
        if (! stored)
            return fallback;
        const double value = stored->getDoubleValue();
        return std::isfinite (value) ? value : fallback;
    }

    /** An integer; a text that is no number reads 0. */
    int integer (const char* key, int fallback) const
    {
        const auto stored = text (key);
        return stored ? stored->getIntValue() : fallback;
    }

    /** An integer that must lie in [lowest, highest]; others count as missing. */
    int integerWithin (const char* key, int lowest, int highest, int fallback) const
    {
        const int value = integer (key, fallback);
        return value >= lowest && value <= highest ? value : fallback;
    }

    bool flag (const char* key, bool fallback) const { return integer (key, fallback ? 1 : 0) != 0; }

private:
    ParamController* paramController;
    const char* section;
};
} // namespace

void InspectionPage::restoreViewSettings()
{
    const bool groove = microscopeMode;
    const StoredSettings stored (paramController, groove ? grooveSection : discSection);

    // Clamped while still double: a stored 1e300 has no float.
    applyZoom ((float) juce::jlimit ((double) microscope.minZoom, (double) microscope.maxZoom, stored.number ("viewZoom", 32.0)));

    camAngleSlider.setValue (stored.number ("viewAngle", 90.0), juce::sendNotificationSync);
    savedCameraAngle = (float) camAngleSlider.getValue();

    dollyButton.setToggleState (stored.text ("viewMagMode").value_or ("1") == "1", juce::sendNotification);

    const int defaultReticle = groove ? 1 : 2;
    reticleCombo.setSelectedId (stored.integerWithin ("markers", 1, reticleCombo.getNumItems(), defaultReticle),
                                juce::sendNotificationSync);

    const auto selectCategory = [this, &stored] {
        const int category = stored.integer ("heatMapMode", 0);
        if (category >= 0 && category < numStatisticCategories)
            categoryButtons[(size_t) category].setToggleState (true, juce::sendNotification);
    };
    const auto selectLightColours = [this] (int choice) {
        lightIllustration.selectedChoice = juce::jlimit (0, LightIllustration::numChoices - 1, choice);
        lightIllustration.repaint();
        lightIllustration.sendSynchronousChangeMessage();
    };
    const bool transport = canControlTransport();
    const auto restoreSync = [&stored, transport] (juce::Button& read, juce::Button& write, const char* readKey, const char* writeKey,
                                                   bool readDefault) {
        read.setToggleState (stored.flag (readKey, readDefault), juce::dontSendNotification);
        // Without REAPER the page cannot move the host: Write stays off and disabled.
        write.setToggleState (stored.flag (writeKey, false) && transport, juce::dontSendNotification);
        write.setEnabled (transport);
    };
    // A pre-roll outside the menu's choices could move the host by any number of turns.
    const auto prerollOf = [&stored] (const char* key) { return (double) stored.integerWithin (key, 0, maximumPreroll, 0); };

    if (groove)
    {
        lightAngleSlider.setValue (stored.number ("lightPos", 40.0), juce::sendNotificationSync);
        selectLightColours (stored.integer ("lightColour", 0));
        wireframeButton.setToggleState (stored.integer ("wireframe", 0) == 1, juce::sendNotification);
        meshDetailCombo.setSelectedId (stored.integerWithin ("meshDetail", 1, meshDetailCombo.getNumItems(), 1),
                                       juce::sendNotificationAsync);
        restoreSync (grooveReadButton, grooveWriteButton, "readGroove", "writeGroove", false);
        preroll[1] = prerollOf ("prerollGroove");
        selectCategory();
    }
    else
    {
        selectCategory();
        selectLightColours (0);
        restoreSync (discReadButton, discWriteButton, "readCoarse", "writeCoarse", true);
        preroll[0] = prerollOf ("prerollCoarse");
        wireframeButton.setToggleState (false, juce::sendNotification);
    }

    applyMagnificationMode();
    viewSettingsRestored = true;
    cutterIllustration.clearTrail();
}

void InspectionPage::saveViewSettings()
{
    const juce::String section = microscopeMode ? grooveSection : discSection;
    const auto number = [] (double value) { return ParameterText::formatGeneral (value); };

    writeConfig (section, "markers", juce::String (reticleCombo.getSelectedId()));
    writeConfig (section, "viewMagMode", dollyButton.getToggleState() ? "1" : "0");
    writeConfig (section, "viewZoom", number (microscope.getZoom()));
    writeConfig (section, "viewAngle", number (camAngleSlider.getValue()));
    const auto inputs = microscope.readInputs();
    if (microscopeMode)
    {
        writeConfig (section, "lightColour", juce::String (lightIllustration.selectedChoice));
        writeConfig (section, "lightPos", number (lightAngleSlider.getValue()));
        writeConfig (section, "wireframe", inputs.wireframe ? "1" : "0");
        writeConfig (section, "meshDetail", juce::String (meshDetailCombo.getSelectedId()));
    }
    writeConfig (section, "heatMapMode", juce::String (inputs.heatMapCategory));
}
