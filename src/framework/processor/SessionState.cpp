#include "framework/processor/SessionState.h"

#include "core/LargePages.h"
#include "framework/presets/ParamController.h"
#include "framework/processor/BlockBase64.h"
#include "framework/xml/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

/** Writes the characters of a large value from pieces of any size: the bytes of a group of three
    that a piece leaves incomplete wait for the next piece. Exactly the value's byte count is
    written: bytes beyond it are cut, and a source that stops short is filled with zeros, so
    that the text keeps the length the state was sized for. */
class ValueEncoder
{
public:
    ValueEncoder (size_t numBytes, char* destination) noexcept
        : to (BlockBase64::encodeCount (numBytes, destination))
        , left (numBytes)
    {
    }

    void take (const void* data, size_t numBytes) noexcept
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        numBytes = std::min (numBytes, left);
        left -= numBytes;

        while (numBytes > 0)
        {
            if (held == 0 && numBytes >= 3)
            {
                const auto whole = numBytes - numBytes % 3;
                to = BlockBase64::encodeBytes (bytes, whole, to);
                bytes += whole;
                numBytes -= whole;
                continue;
            }

            group[held] = *bytes++;
            --numBytes;
            if (++held == 3)
            {
                to = BlockBase64::encodeBytes (group, 3, to);
                held = 0;
            }
        }
    }

    /** Returns the end of the text. */
    char* finish() noexcept
    {
        static constexpr std::uint8_t zeros[3072] {};
        while (left > 0)
            take (zeros, std::min (left, sizeof (zeros)));
        return BlockBase64::encodeBytes (group, held, to);
    }

private:
    char* to;
    size_t left;
    std::uint8_t group[3] {};
    size_t held = 0;
};

/** The text of a large value, written by the value's source or from its block. */
char* encodeValue (const SessionState::LargeValues::Value& value, char* destination)
{
    if (! value.source)
        return BlockBase64::encode (value.block.getData(), value.block.getSize(), destination);

    ValueEncoder encoder (value.numBytes, destination);
    value.source ([&encoder] (const void* data, size_t numBytes) { encoder.take (data, numBytes); });
    return encoder.finish();
}

/** The text of a large value as an attribute value. */
juce::String textOf (const SessionState::LargeValues::Value& value)
{
    juce::HeapBlock<char> text (BlockBase64::encodedLength (value.numBytes));
    auto* end = encodeValue (value, text.get());
    return juce::String (juce::CharPointer_UTF8 (text.get()), juce::CharPointer_UTF8 (end));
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
        const SessionState::LargeValues::Value* value;
    };
    std::vector<Span> spans;
    size_t textBytes = text.size();

    for (const auto& place : places)
    {
        const auto quoted = "\"" + place.element->getStringAttribute (place.value->attribute).toStdString() + "\"";
        const auto at = text.find (quoted);
        if (at == std::string_view::npos || text.find (quoted, at + 1) != std::string_view::npos)
            return false;
        spans.push_back ({ at + 1, quoted.size() - 2, place.value });
        textBytes = textBytes - (quoted.size() - 2) + BlockBase64::encodedLength (place.value->numBytes);
    }

    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.at < b.at; });

    // Laid out as juce::AudioProcessor::copyXmlToBinary lays out a block.
    destData.setSize (headerSize + textBytes + 1);
    auto* bytes = static_cast<char*> (destData.getData());
    LargePages::advise (bytes, destData.getSize());
    const auto magic = juce::ByteOrder::swapIfBigEndian (binaryXmlMagic);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textBytes);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &length, 4);

    auto* to = bytes + headerSize;
    size_t from = 0;
    for (const auto& span : spans)
    {
        to = std::copy (text.data() + from, text.data() + span.at, to);
        to = encodeValue (*span.value, to);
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

/** SessionState::read(), leaving the long values of the attributes in `names` in the block
    (UntrustedXml::parse) when `leftInText` is given. */
std::unique_ptr<juce::XmlElement> readLeavingValues (const void* data, int sizeInBytes, const std::vector<std::string>& optionalElements,
                                                     const std::vector<std::string>* names, std::vector<UntrustedXml::ValueInText>* leftInText)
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
    const auto textBytes = zero != nullptr ? (size_t) (zero - text) : available;
    if (leftInText != nullptr && names != nullptr)
        return UntrustedXml::parse (text, textBytes, limits, *names, *leftInText);
    return UntrustedXml::parse (text, textBytes, limits);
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
            place.element->setAttribute (place.value->attribute, textOf (*place.value));
        juce::AudioProcessor::copyXmlToBinary (root, destData);
    }
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, const std::vector<std::string>& optionalElements)
{
    return readLeavingValues (data, sizeInBytes, optionalElements, nullptr, nullptr);
}

void restore (const void* data, int sizeInBytes, juce::XmlElement& param, ParamController& controller,
              const std::vector<std::string>& optionalElements, ValuesInBlock* valuesInBlock)
{
    std::vector<UntrustedXml::ValueInText> leftInText;
    const auto state = readLeavingValues (data, sizeInBytes, optionalElements, valuesInBlock != nullptr ? &valuesInBlock->names : nullptr,
                                          valuesInBlock != nullptr ? &leftInText : nullptr);
    const juce::XmlElement* values = nullptr;
    if (valuesInBlock != nullptr)
        valuesInBlock->values.clear();

    if (state != nullptr && state->getTagName() == rootName)
    {
        if (const auto* storedParam = findChild (*state, paramName))
        {
            param = *storedParam;

            // The values left in the block, on the copies of their elements.
            if (valuesInBlock != nullptr && ! leftInText.empty())
            {
                std::map<const juce::XmlElement*, juce::XmlElement*> copies;
                mapCopies (*storedParam, param, copies);
                for (const auto& value : leftInText)
                    if (const auto found = copies.find (value.element); found != copies.end())
                        valuesInBlock->values.push_back ({ found->second, value.attribute, value.value });
            }

            removeTexts (param);
        }

        values = findChild (*state, valuesName);
    }

    controller.resetPresetsForRestoredState();

    if (values != nullptr)
        controller.applyRestoredValues (readValues (*values, controller.getManager()));
}
} // namespace SessionState
