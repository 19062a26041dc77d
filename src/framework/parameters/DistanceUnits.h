#pragma once

#include <juce_core/juce_core.h>

/** A pair of a metric and an imperial unit with the linear conversion between them. Values are
    stored and processed in the metric unit; the imperial one is for display only. */
using DistanceUnitKind = int;

/** The unit kinds. Any other number converts with factor 1 and offset 0 and has empty labels. */
namespace DistanceUnits
{
enum : DistanceUnitKind
{
    centimetreInch = 0, ///< "cm" / "inch"
    millimetreInch = 1, ///< "mm" / "inch"
    micrometreMil = 2, ///< "μm" / "mil"
    pitchPerMillimetre = 3, ///< "R/mm" / "LPIx100" (revolutions per mm; lines per inch / 100)
    speedCentimetres = 4, ///< "cm/s" / "IPS"
    temperatureCelsius = 5 ///< "°C" / "°F"
};
} // namespace DistanceUnits

/** Labels (UTF-8) and conversion of a unit kind: imperial = metric * factor + offset. */
struct DistanceUnitInfo
{
    const char* metricLabel;
    const char* imperialLabel;
    double factor;
    double offset;
};

/** The table row of a kind. [any thread] Never allocates. */
DistanceUnitInfo unitKindInfo (DistanceUnitKind kind) noexcept;

/** value * factor + offset. [any thread] Never allocates. */
double metricToImperial (DistanceUnitKind kind, double value) noexcept;

/** (value - offset) / factor. [any thread] Never allocates. */
double imperialToMetric (DistanceUnitKind kind, double value) noexcept;

/** The imperial label when `imperial`, else the metric one. [any thread] Allocates. */
juce::String unitLabel (DistanceUnitKind kind, bool imperial);

/** Display decimals in the imperial unit for `decimals` metric ones: one more for kinds 1, 3
    and 4; for kind 2 one more, but at least 2; unchanged otherwise. [any thread] */
int imperialDecimals (DistanceUnitKind kind, int decimals) noexcept;

/** The text of a metric value in the chosen unit system, with the display decimals (imperial
    ones in imperial display), without a minus sign on a zero ("0.00", not "-0.00"), and with a
    blank and the unit label when `withUnit`. [any thread] Allocates. */
juce::String formatDistanceValue (DistanceUnitKind kind, int decimals, bool imperial, bool withUnit, double value);

/** The tick interval of a scale in imperial units of a metric range, as a fraction of the
    range. [any thread] Never allocates. */
float imperialTickInterval (bool useActiveRange, int decimals, DistanceUnitKind kind, double minimum, double maximum,
                            double activeLow, double activeHigh) noexcept;
