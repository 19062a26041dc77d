#include "framework/xml/UntrustedXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
/** Texts at the parser's limits that cost the most: the time of one parse bounds what a
    hostile file or session block can cost the plug-in. */
const UntrustedXml::Limits limits;

std::string widestElements()
{
    // Elements with as many attributes as allowed, as many as the node limit allows.
    std::string element = "<e";
    for (int i = 0; i < limits.maximumAttributes; ++i)
        element += " a" + std::to_string (i) + "=''";
    element += "/>";

    std::string text = "<r>";
    for (int nodes = 1; nodes + limits.maximumAttributes + 1 < limits.maximumNodes; nodes += limits.maximumAttributes + 1)
        text += element;
    return text + "</r>";
}

std::string mostElements()
{
    std::string text = "<r>";
    for (int nodes = 1; nodes + 2 < limits.maximumNodes; nodes += 2)
        text += "<a>x</a>";
    return text + "</r>";
}

/** The largest text allowed, in one attribute value. */
std::string largest()
{
    std::string text = "<r a='";
    text.append (limits.maximumBytes - 10, 'x');
    return text + "'/>";
}

std::string deepest()
{
    std::string text;
    for (int i = 0; i < limits.maximumDepth; ++i)
        text += "<a>";
    for (int i = 0; i < limits.maximumDepth; ++i)
        text += "</a>";
    return text;
}

void parseText (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto root = UntrustedXml::parse (text.data(), text.size());
        benchmark::DoNotOptimize (root.get());
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

void untrustedXmlWidestElements (benchmark::State& state) { parseText (state, widestElements()); }
void untrustedXmlMostElements (benchmark::State& state) { parseText (state, mostElements()); }
void untrustedXmlDeepest (benchmark::State& state) { parseText (state, deepest()); }
void untrustedXmlLargest (benchmark::State& state) { parseText (state, largest()); }

BENCHMARK (untrustedXmlWidestElements)->Unit (benchmark::kMillisecond);
BENCHMARK (untrustedXmlMostElements)->Unit (benchmark::kMillisecond);
BENCHMARK (untrustedXmlDeepest)->Unit (benchmark::kMicrosecond);
BENCHMARK (untrustedXmlLargest)->Unit (benchmark::kMillisecond);
} // namespace
