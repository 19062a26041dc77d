/*
 * Converts metric values to imperial ones and back and formats them, using one table of factors
 * and offsets indexed by kind. Conversions and labels reach the table through unitKindInfo, so an
 * unknown kind gets the identity row instead of a read outside the array. Formatting converts
 * first and rounds afterwards, so the rounding happens in the unit that is shown.
 */
#include "framework/parameters/DistanceUnits.h"

#include "framework/parameters/ParameterText.h"
#include "framework/parameters/ScaleSteps.h"

#include <iterator>

namespace
{
// "μ" is U+03BC GREEK SMALL LETTER MU, "°" U+00B0.
constexpr DistanceUnitInfo unitKinds[] = {
    { "cm", "inch", 0.39370078740157477, 0.0 },
    { "mm", "inch", 0.03937007874015748, 0.0 },
    { "\xce\xbcm", "mil", 0.03937007874015748, 0.0 },
    { "R/mm", "LPIx100", 0.254, 0.0 },
    { "cm/s", "IPS", 0.39370078740157477, 0.0 },
    { "\xc2\xb0"
      "C",
      "\xc2\xb0"
      "F",
      1.8, 32.0 },
};

// The factor has to be non-zero, because imperialToMetric divides by it.
constexpr DistanceUnitInfo unknownKind { "", "", 1.0, 0.0 };
} // namespace

DistanceUnitInfo unitKindInfo (DistanceUnitKind kind) noexcept
{
    // The kind is the row index, so the table must keep the order of the DistanceUnits values. A
    // kind is a plain int, hence the test at both ends.
    return kind >= 0 && kind < (DistanceUnitKind) std::size (unitKinds) ? unitKinds[kind] : unknownKind;
}

double metricToImperial (DistanceUnitKind kind, double value) noexcept
{
    const auto info = unitKindInfo (kind);
    return value * info.factor + info.offset;
}

double imperialToMetric (DistanceUnitKind kind, double value) noexcept
{
    const auto info = unitKindInfo (kind);
    // Undoes the offset before the factor: 68 °F gives (68 - 32) / 1.8 = 20 °C.
    return (value - info.offset) / info.factor;
}

juce::String unitLabel (DistanceUnitKind kind, bool imperial)
{
    const auto info = unitKindInfo (kind);
    // The explicit UTF-8 pointer is needed for "μ" and "°", which are not ASCII.
    return juce::String (juce::CharPointer_UTF8 (imperial ? info.imperialLabel : info.metricLabel));
}

int imperialDecimals (DistanceUnitKind kind, int decimals) noexcept
{
    switch (kind)
    {
        case DistanceUnits::millimetreInch:
        case DistanceUnits::pitchPerMillimetre:
        case DistanceUnits::speedCentimetres:
            // An inch is 25.4 mm, so the same decimals would be much coarser: one decimal steps by
            // 0.1 mm but by 2.54 mm in inches, and a second brings that to 0.254 mm.
            return decimals + 1;
        case DistanceUnits::micrometreMil:
            // 0 and 1 decimals both become 2, and 2 become 3.
            return decimals > 0 ? decimals + 1 : 2;
        default:
            return decimals;
    }
}

juce::String formatDistanceValue (DistanceUnitKind kind, int decimals, bool imperial, bool withUnit, double value)
{
    // 5 mm with one decimal becomes about 0.19685 inch and is shown with two, as "0.20".
    const double v = imperial ? metricToImperial (kind, value) : value;
    const int d = imperial ? imperialDecimals (kind, decimals) : decimals;
    juce::String number;

    if (d == 0)
    {
        number = ParameterText::formatInteger (v);
    }
    else
    {
        number = ParameterText::formatFixedUnsignedZero (v, d);
    }

    return withUnit ? number + " " + unitLabel (kind, imperial) : number;
}

float imperialTickInterval (bool useActiveRange, int decimals, DistanceUnitKind kind, double minimum, double maximum,
                            double activeLow, double activeHigh) noexcept
{
    // The limits are converted first, so the ticks suit the imperial numbers. The conversion is
    // linear, so a fraction of the imperial range is the same fraction of the metric one.
    return ScaleSteps::tickInterval (metricToImperial (kind, minimum), metricToImperial (kind, maximum),
                                     metricToImperial (kind, activeLow), metricToImperial (kind, activeHigh),
                                     imperialDecimals (kind, decimals), useActiveRange);
}
