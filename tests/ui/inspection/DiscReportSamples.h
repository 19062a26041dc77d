#pragma once

#include "ui/inspection/DiscReportValues.h"

#include <initializer_list>

// Report value maps and page probes shared by the disc report's tests.

namespace discreportsamples
{
/** How often `part` occurs in `text`, without overlaps. */
inline int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + part.length(), part))
        ++count;
    return count;
}

/** A key of a report value map with its text as a UTF-8 literal. */
struct KeyText
{
    const char* key;
    const char* text;
};

/** A map from UTF-8 literals. */
inline ReportValueMap utf8Map (std::initializer_list<KeyText> entries)
{
    ReportValueMap map;
    for (const auto& [key, text] : entries)
        map[key] = juce::String::fromUTF8 (text);
    return map;
}

/** The texts of a side's settings at the parameters' defaults with a 75 μm groove and 25 μm
    land: variable pitch, 12" at 33 1/3, no gain or offset, calibration -6 dBFS for 7 cm/s. */
inline const std::initializer_list<KeyText> defaultSettingsTexts {
    { "disc_speed", "33 1/3" },
    { "disc_diameter", "12 \"" },
    { "base_pitch", "10.0 R/mm" },
    { "base_pitch_imp", "2.54 LPIx100" },
    { "groove_width", "75 μm" },
    { "groove_width_imp", "2.95 mil" },
    { "land", "25 μm" },
    { "land_imp", "0.98 mil" },
    { "input_gain", "0.0 dB" },
    { "preview_offset", "0.0 dB" },
    { "calibration_cm_sec_0", "10 cm/s" },
    { "calibration_cm_sec_1", "7 cm/s" },
    { "calibration_cm_sec_2", "5 cm/s" },
    { "calibration_dBFS_0", "-2.9 dBFS" },
    { "calibration_dBFS_1", "-6.0 dBFS" },
    { "calibration_dBFS_2", "-8.9 dBFS" },
};

/** A side with every kind of value: marks, variable pitch, levels and hotspots. */
inline ReportValueMap fullSide (const char* side)
{
    auto map = utf8Map ({
        { "disc_side", side },
        { "content_duration", "03:00.000" },
        { "estimated_consumption", "15.2%" },
        { "markers_count", "2" },
        { "marker_1_time", "00:30.000" },
        { "marker_1_length", "00:30.000" },
        { "marker_1", "26.8 cm" },
        { "marker_1_imp", "10.6 inch" },
        { "marker_2_time", "01:35.000" },
        { "marker_2_length", "01:03.000" },
        { "marker_2", "24.3 cm" },
        { "marker_2_imp", "9.6 inch" },
        { "marker_last_length", "01:23.000" },
        { "peak_level", "-6.0 dBFS" },
        { "rms_level", "-14.1 dB" },
        { "max_excursion", "41.3 μm" },
        { "max_excursion_imp", "1.63 mil" },
        { "max_excursion_time", "00:01.000" },
        { "max_excursion_diameter", "27.9 cm" },
        { "max_excursion_diameter_imp", "11.0 inch" },
        { "max_deviation", "95.0 μm" },
        { "max_deviation_imp", "3.74 mil" },
        { "max_deviation_time", "00:01.538" },
        { "max_deviation_diameter", "27.9 cm" },
        { "max_deviation_diameter_imp", "11.0 inch" },
        { "max_deviation_1", "60.0 μm" },
        { "max_deviation_imp_1", "2.36 mil" },
        { "max_deviation_time_1", "00:00.513" },
        { "max_deviation_diameter_1", "28.0 cm" },
        { "max_deviation_diameter_imp_1", "11.0 inch" },
        { "max_velocity", "12.3 cm/s" },
        { "max_velocity_time", "00:02.000" },
        { "max_velocity_diameter", "27.9 cm" },
        { "max_velocity_diameter_imp", "11.0 inch" },
        { "min_land", "3.0 μm" },
        { "min_land_imp", "0.12 mil" },
        { "min_land_time", "00:10.000" },
        { "min_land_diameter", "27.6 cm" },
        { "min_land_diameter_imp", "10.9 inch" },
    });
    for (const auto& [key, text] : defaultSettingsTexts)
        map[key] = juce::String::fromUTF8 (text);
    return map;
}
} // namespace discreportsamples
