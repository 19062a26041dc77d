#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ParamController;

/** The host session state of a processor: JUCE's binary XML block (the magic "VC2!", the text's
    byte count as a little-endian 32-bit number, the UTF-8 text on one line, a zero byte) whose
    root element "ZEMOrvane" holds a copy of the processor's session element `param` and, after
    it, the element "values" with each parameter's value (in its unit, as the shortest text that
    reads back exactly) in an attribute named by the parameter's id.

    The state carries no presets, A/B states, instance name or global settings: a restore puts
    the preset bank back to its factory state, and then sets the stored parameter values.
*/
namespace SessionState
{
/** The root element: the product name without its spaces. */
constexpr const char* rootName = "ZEMOrvane";
/** The element after `param` that holds the parameter values. */
constexpr const char* valuesName = "values";

/** The largest state text the reader takes (bytes). */
constexpr size_t largestTextBytes = (size_t) 32 << 20;
/** The most attributes on one element of a state the reader takes. */
constexpr int mostAttributesPerElement = 512;
/** The most distinct element and attribute names in a state the reader takes. */
constexpr int mostDistinctNames = 4096;
/** The most elements, texts and attributes in a state the reader takes. */
constexpr int mostNodes = 1 << 17;

/** Blocks of bytes that a state carries as attribute values in JUCE's base-64 form
    (juce::MemoryBlock::toBase64Encoding), each named by its element in the session element
    and its attribute there (which keeps the attribute's place and holds an empty value). The
    text of a block is never built: write() encodes it straight into the state. */
class LargeValues
{
public:
    /** Takes the bytes of a value, in order, in pieces of any size. */
    using Take = std::function<void (const void* data, size_t numBytes)>;
    /** Hands the bytes of a value to `take`. */
    using Source = std::function<void (const Take& take)>;

    struct Value
    {
        const juce::XmlElement* element;
        juce::Identifier attribute;
        juce::MemoryBlock block;
        /** With a source: the bytes it hands over (a source that hands fewer is filled with
            zeros, more are cut), when the state is written. */
        size_t numBytes = 0;
        Source source;
    };

    void add (const juce::XmlElement& element, const juce::Identifier& attribute, juce::MemoryBlock block)
    {
        const auto numBytes = block.getSize();
        values.push_back ({ &element, attribute, std::move (block), numBytes, {} });
    }

    /** A value of `numBytes` bytes that `source` hands over while write() runs, so that no copy
        of them is made first. */
    void add (const juce::XmlElement& element, const juce::Identifier& attribute, size_t numBytes, Source source)
    {
        values.push_back ({ &element, attribute, {}, numBytes, std::move (source) });
    }

    const std::vector<Value>& getValues() const noexcept { return values; }

private:
    std::vector<Value> values;
};

/** Fills `destData` (replacing its content) with the state of `param` (without the texts it
    may hold) and the controller's parameter values; a controller without parameters writes no
    "values" element. The attributes of `largeValues` are written with the base-64 texts of
    their bytes, exactly as JUCE's writer would write those texts.
    [host thread] Allocates; takes the controller's mutex. */
void write (const juce::XmlElement& param, ParamController& controller, juce::MemoryBlock& destData,
            const LargeValues& largeValues = {});

/** The document element of a state block, or null when the block is not accepted (fewer than
    9 bytes, another magic, a stored length below 1) or its text is refused by UntrustedXml
    (the block comes from the host's session, which may be damaged). The text ends at the
    stored length, at the end of the block or at a zero byte, whichever comes first. Elements
    named in `optionalElements` that the reader refuses on their own are left out
    (UntrustedXml::Limits). [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, const std::vector<std::string>& optionalElements = {});

/** Large values of a restored state that stay in the block handed to restore(): `names` are the
    attributes whose long base-64 texts are not copied into the session element (which holds an
    empty value in their place, as a save leaves it); `values` lists each with its element in
    the session element, viewing the block's bytes (valid as long as the block). A value that
    the reader had to take into the tree (see UntrustedXml::parse) is in its attribute. */
struct ValuesInBlock
{
    struct Value
    {
        juce::XmlElement* element;
        juce::Identifier attribute;
        std::string_view text;
    };

    std::vector<std::string> names;
    std::vector<Value> values;
};

/** Restores a state block: a block with the root "ZEMOrvane" and a child "param" replaces the
    attributes and children of `param`, texts at any level left out (anything else leaves it
    alone); then, in every case, the
    preset bank returns to its factory state; then the values of the block's "values" element
    are applied. `optionalElements` as for read(); with `valuesInBlock`, its named values stay in
    the block (its `values` replaced). [host thread] Allocates; takes the controller's mutex. */
void restore (const void* data, int sizeInBytes, juce::XmlElement& param, ParamController& controller,
              const std::vector<std::string>& optionalElements = {}, ValuesInBlock* valuesInBlock = nullptr);
} // namespace SessionState
