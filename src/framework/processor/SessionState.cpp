#include "framework/processor/SessionState.h"

#include "framework/presets/ParamController.h"
#include "framework/xml/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using SessionState::rootName;
using SessionState::valuesName;
const char* const paramName = "param";

/** JUCE's binary XML magic "VC2!" read as a little-endian number. */
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerSize = 8;

/** The reader's limits for a session: the largest one the product writes holds two sides of 35
    minutes, whose slots take 26 MB of base-64 text, beyond the reader's default size. */
UntrustedXml::Limits sessionLimits()
{
    UntrustedXml::Limits limits;
    limits.maximumBytes = (size_t) 32 << 20;
    return limits;
}

juce::String formatValue (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

bool parseValue (const juce::String& text, double& value)
{
    const auto digits = text.trim().toStdString();
    const auto* end = digits.data() + digits.size();
    const auto result = std::from_chars (digits.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite (value);
}

const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* name)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName() == name)
            return child;

    return nullptr;
}

/** Removes the texts at every level below `element`. A session element never holds text, and
    JUCE's one-line writer fails on an element that follows a text: what a damaged session
    brought in must not make the next save crash. */
void removeTexts (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTexts (*child);
}

std::vector<std::pair<int, double>> readValues (const juce::XmlElement& values, const ParamManager& manager)
{
    std::vector<std::pair<int, double>> result;

    for (int index = 0; index < manager.getCount(); ++index)
    {
        const auto& parameter = manager.getParameter (index);
        auto id = parameter.getId();

        if (! values.hasAttribute (id) && parameter.hasAltId())
            id = parameter.getAltId();

        double value = 0.0;

        if (values.hasAttribute (id) && parseValue (values.getStringAttribute (id), value))
            result.emplace_back (index, value);
    }

    return result;
}
} // namespace

namespace SessionState
{
void write (const juce::XmlElement& param, ParamController& controller, juce::MemoryBlock& destData)
{
    juce::XmlElement root (rootName);
    auto* copy = new juce::XmlElement (param);
    removeTexts (*copy);
    root.addChildElement (copy);

    const juce::ScopedLock lock (controller.getLock());
    const auto& manager = controller.getManager();

    if (manager.getCount() > 0)
    {
        auto* values = root.createNewChildElement (valuesName);

        for (int index = 0; index < manager.getCount(); ++index)
        {
            const auto& parameter = manager.getParameter (index);

            if (juce::XmlElement::isValidXmlName (parameter.getId()))
                values->setAttribute (parameter.getId(), formatValue (parameter.getValue()));
        }
    }

    juce::AudioProcessor::copyXmlToBinary (root, destData);
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length < 1)
        return {};

    // The text ends at its terminating zero, as JUCE's reader takes it.
    const auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    const auto available = (size_t) juce::jmin (length, sizeInBytes - headerSize);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));

    return UntrustedXml::parse (text, zero != nullptr ? (size_t) (zero - text) : available, sessionLimits());
}

void restore (const void* data, int sizeInBytes, juce::XmlElement& param, ParamController& controller)
{
    const auto state = read (data, sizeInBytes);
    const juce::XmlElement* values = nullptr;

    if (state != nullptr && state->getTagName() == rootName)
    {
        if (const auto* storedParam = findChild (*state, paramName))
        {
            param = *storedParam;
            removeTexts (param);
        }

        values = findChild (*state, valuesName);
    }

    controller.resetPresetsForRestoredState();

    if (values != nullptr)
        controller.applyRestoredValues (readValues (*values, controller.getManager()));
}
} // namespace SessionState
