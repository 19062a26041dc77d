#include "framework/processor/SessionState.h"

#include "framework/presets/ParamController.h"
#include "framework/processor/BlockBase64.h"
#include "framework/xml/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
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
    limits.maximumBytes = SessionState::largestTextBytes;
    limits.maximumAttributes = SessionState::mostAttributesPerElement;
    limits.maximumNames = SessionState::mostDistinctNames;
    limits.maximumNodes = SessionState::mostNodes;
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

/** Finds, for each element of `original`, its copy in `copy` (an unchanged copy of it). */
void mapCopies (const juce::XmlElement& original, juce::XmlElement& copy,
                std::map<const juce::XmlElement*, juce::XmlElement*>& copies)
{
    copies[&original] = &copy;
    auto* copyChild = copy.getFirstChildElement();
    for (const auto* child = original.getFirstChildElement(); child != nullptr && copyChild != nullptr;
         child = child->getNextElement(), copyChild = copyChild->getNextElement())
        mapCopies (*child, *copyChild, copies);
}

/** A large value's attribute in the copy that is written. */
struct LargeValuePlace
{
    juce::XmlElement* element;
    const SessionState::LargeValues::Value* value;
};

/** The state block of `root` with each large value's attribute holding a marker: the text JUCE
    writes, with each block's base-64 text encoded straight into its marker's place. False,
    `destData` untouched, when a marker does not stand exactly once in the text (a restored
    session may hold the same text elsewhere). JUCE writes a value of 13 MB character by
    character; this writes the longest session several times faster. */
bool writeWithLargeValues (const juce::XmlElement& root, const std::vector<LargeValuePlace>& places, juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream out;
    root.writeTo (out, juce::XmlElement::TextFormat().singleLine());
    const std::string_view text (static_cast<const char*> (out.getData()), out.getDataSize());

    struct Span
    {
        size_t at, length;
        const juce::MemoryBlock* block;
    };
    std::vector<Span> spans;
    size_t textBytes = text.size();

    for (const auto& place : places)
    {
        const auto quoted = "\"" + place.element->getStringAttribute (place.value->attribute).toStdString() + "\"";
        const auto at = text.find (quoted);
        if (at == std::string_view::npos || text.find (quoted, at + 1) != std::string_view::npos)
            return false;
        spans.push_back ({ at + 1, quoted.size() - 2, &place.value->block });
        textBytes = textBytes - (quoted.size() - 2) + BlockBase64::encodedLength (place.value->block.getSize());
    }

    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.at < b.at; });

    // Laid out as juce::AudioProcessor::copyXmlToBinary lays out a block.
    destData.setSize (headerSize + textBytes + 1);
    auto* bytes = static_cast<char*> (destData.getData());
    const auto magic = juce::ByteOrder::swapIfBigEndian (binaryXmlMagic);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textBytes);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &length, 4);

    auto* to = bytes + headerSize;
    size_t from = 0;
    for (const auto& span : spans)
    {
        to = std::copy (text.data() + from, text.data() + span.at, to);
        to = BlockBase64::encode (span.block->getData(), span.block->getSize(), to);
        from = span.at + span.length;
    }
    to = std::copy (text.data() + from, text.data() + text.size(), to);
    *to = 0;
    return true;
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
void write (const juce::XmlElement& param, ParamController& controller, juce::MemoryBlock& destData, const LargeValues& largeValues)
{
    juce::XmlElement root (rootName);
    auto* copy = new juce::XmlElement (param);
    root.addChildElement (copy);

    // Each large value's attribute in the copy, holding a marker until the text is written.
    std::vector<LargeValuePlace> places;
    if (! largeValues.getValues().empty())
    {
        std::map<const juce::XmlElement*, juce::XmlElement*> copies;
        mapCopies (param, *copy, copies);
        for (const auto& value : largeValues.getValues())
        {
            if (const auto found = copies.find (value.element); found != copies.end())
            {
                found->second->setAttribute (value.attribute, "@large-value-" + juce::String ((int) places.size()) + "@");
                places.push_back ({ found->second, &value });
            }
        }
    }

    removeTexts (*copy);

    {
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
    }

    if (places.empty() || ! writeWithLargeValues (root, places, destData))
    {
        for (const auto& place : places)
            place.element->setAttribute (place.value->attribute, BlockBase64::encode (place.value->block));
        juce::AudioProcessor::copyXmlToBinary (root, destData);
    }
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, const std::vector<std::string>& optionalElements)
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

    auto limits = sessionLimits();
    limits.optionalElements = optionalElements;
    return UntrustedXml::parse (text, zero != nullptr ? (size_t) (zero - text) : available, limits);
}

void restore (const void* data, int sizeInBytes, juce::XmlElement& param, ParamController& controller,
              const std::vector<std::string>& optionalElements)
{
    const auto state = read (data, sizeInBytes, optionalElements);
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
