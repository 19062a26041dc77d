#include "framework/presets/ParamController.h"
#include "lathe/GrooveModel.h"
#include "processor/ParameterTable.h"
#include "support/InspectionDriver.h"
#include "support/ScopedDataFolder.h"
#include "ui/inspection/InspectionPage.h"

#include <gmock/gmock.h>

#include <cmath>

namespace
{
/** A page with a real parameter controller and the four threshold sliders lent, as the main
    editor builds it, at the page's design size. */
struct StatisticsPage
{
    StatisticsPage (int width = 1088)
    {
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            page.addChildComponent (sliders[i]);
            page.thresholdSliders[i] = &sliders[i];
        }
        page.setBounds (0, 0, width, 660);
    }

    Parameter& parameter (int index) { return controller.getManager().getParameter (index); }

    /** A threshold parameter changes and the editor tells the page. */
    void setThreshold (StatisticCategory category, double value)
    {
        parameter (ParamIndex::ExcursionThreshold + (int) category).setValue (value);
        page.setHeatMapThreshold (category);
    }

    testsupport::ScopedDataFolder folder;
    ParamController controller { createParamManager(), "ZEM Orvane.conf" };
    InspectionPage page { &controller, nullptr };
    std::array<juce::Slider, numStatisticCategories> sliders;
    testsupport::InspectionDriver driver { page };
};

/** A tracker whose entries are (value, position) pairs; a position of -1 leaves an entry empty. */
ExtremeTracker tracker (std::initializer_list<std::pair<double, std::int64_t>> entries, bool maximum = true)
{
    ExtremeTracker t (maximum);
    size_t i = 0;
    for (const auto& [value, position] : entries)
        t.entries[i++] = { value, position };
    return t;
}

StatsPanel& panelOf (InspectionPage& page, StatisticCategory c)
{
    return page.statsPanels[(int) c];
}

std::vector<float> thresholdsOf (const HeatMapRamp& r)
{
    return { r.t0, r.t1, r.t2, r.t3, r.t4 };
}

/** A buffer of one channel per list. */
juce::AudioBuffer<float> bufferOf (std::initializer_list<std::vector<float>> channels)
{
    const int n = channels.size() == 0 ? 0 : (int) channels.begin()->size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), n);
    int c = 0;
    for (const auto& values : channels)
    {
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, values[(size_t) i]);
        ++c;
    }
    return buffer;
}
} // namespace

TEST (InspectionStatistics, HotspotDataInTheGrooveMicroscope)
{
    StatisticsPage p;
    auto& page = p.page;
    const auto empty = tracker ({});

    // Rate 100 points per second: positions read as hundredths of seconds.
    page.setHotspotData (tracker ({ { 20e-6, 300 }, { 21e-6, 100 }, { 22e-6, 500 } }, false), // land minimum
                         tracker ({ { 52.3e-6, 250 } }),                                       // excursion maximum
                         empty,                                                                 // width minimum
                         tracker ({ { 80e-6, 10 }, { 0.0, -1 }, { 70e-6, 40 } }),               // width maximum
                         tracker ({ { 0.315, 7 }, { 0.3, 9 } }),                                // velocity maximum
                         100.0);

    auto& excursion = panelOf (page, StatisticCategory::excursion);
    auto& width = panelOf (page, StatisticCategory::width);
    auto& velocity = panelOf (page, StatisticCategory::velocity);
    auto& land = panelOf (page, StatisticCategory::land);

    EXPECT_EQ (excursion.maxValueLabel.getText(), juce::String::fromUTF8 ("52.3 μm"));
    EXPECT_THAT (excursion.maxHotspotTimes, testing::ElementsAre (2.5));
    EXPECT_TRUE (excursion.maxHotspotButton.isVisible());

    // An empty first entry: "...", nothing valid, no button.
    EXPECT_EQ (width.minValueLabel.getText(), "...");
    EXPECT_FALSE (width.minValueValid);
    EXPECT_FALSE (width.minHotspotButton.isVisible());
    EXPECT_TRUE (width.minHotspotTimes.empty());

    // Entries one and three: the times stop at the empty second entry.
    EXPECT_THAT (width.maxHotspotTimes, testing::ElementsAre (0.1));
    EXPECT_EQ (width.maxValueLabel.getText(), juce::String::fromUTF8 ("80.0 μm"));

    EXPECT_EQ (velocity.maxValueLabel.getText(), "31.5 cm/s");
    EXPECT_THAT (velocity.maxHotspotTimes, testing::ElementsAre (0.07, 0.09));

    // Land keeps only the first of its three.
    EXPECT_THAT (land.minHotspotTimes, testing::ElementsAre (3.0));
    EXPECT_EQ (land.minValueLabel.getText(), juce::String::fromUTF8 ("20.0 μm"));
    EXPECT_TRUE (land.minHotspotButton.isVisible());

    // A valid field without hotspot times shows its value and no button.
    velocity.minValue = 0.2f;
    velocity.minValueValid = true;
    velocity.setMinField();
    EXPECT_EQ (velocity.minValueLabel.getText(), "20.0 cm/s");
    EXPECT_FALSE (velocity.minHotspotButton.isVisible());

    // The next data blank the panels first; their hotspot times stay until new ones come. The
    // readouts at the play head blank at once, not at the page's next tick.
    for (auto& label : page.categoryValueLabels)
        label.setText ("1.0 cm/s", juce::dontSendNotification);
    page.clearStatistics();
    for (auto& label : page.categoryValueLabels)
        EXPECT_EQ (label.getText(), "-");
    for (auto& panel : page.statsPanels)
    {
        EXPECT_EQ (panel.minValueLabel.getText(), "-");
        EXPECT_EQ (panel.maxValueLabel.getText(), "-");
        EXPECT_EQ (panel.currentValueText, "-");
        EXPECT_FALSE (panel.minValueValid || panel.maxValueValid || panel.currentValueValid);
        EXPECT_FALSE (panel.minHotspotButton.isVisible() || panel.maxHotspotButton.isVisible());
        EXPECT_EQ (panel.maxValue, StatsPanel::noValue);
    }
    EXPECT_THAT (land.minHotspotTimes, testing::ElementsAre (3.0));

    // An empty tracker clears its list.
    page.setHotspotData (empty, empty, empty, empty, empty, 100.0);
    EXPECT_TRUE (land.minHotspotTimes.empty());
    EXPECT_TRUE (excursion.maxHotspotTimes.empty());
}

TEST (InspectionStatistics, DiscStatisticsModeKeepsItsValuesThroughClearAndHotspotData)
{
    StatisticsPage p;
    auto& page = p.page;
    p.driver.switchMode (false);
    auto& width = panelOf (page, StatisticCategory::width);
    width.minValue = 60e-6f;
    width.minValueValid = true;
    width.setMinField();

    page.clearStatistics();
    page.setHotspotData (tracker ({}), tracker ({}), tracker ({ { 1e-6, 390 } }, false), tracker ({}), tracker ({}), 195.0);

    EXPECT_EQ (width.minValueLabel.getText(), juce::String::fromUTF8 ("60.0 μm"));
    EXPECT_TRUE (width.minValueValid);
    EXPECT_EQ (width.minValue, 60e-6f);
    EXPECT_THAT (width.minHotspotTimes, testing::ElementsAre (2.0));
}

TEST (InspectionStatistics, ImperialSwitchReachesEveryPanelButVelocity)
{
    StatisticsPage p;
    auto& page = p.page;
    page.setHotspotData (tracker ({ { 20e-6, 1 } }, false), tracker ({ { 52.3e-6, 1 } }), tracker ({ { 50e-6, 1 } }, false),
                         tracker ({ { 80e-6, 1 } }), tracker ({ { 0.315, 1 } }), 100.0);
    auto& excursion = panelOf (page, StatisticCategory::excursion);
    excursion.currentValue = 52.3e-6f;
    excursion.currentValueValid = true;

    page.setImperialDistances (true);
    EXPECT_TRUE (page.imperial);
    EXPECT_EQ (excursion.maxValueLabel.getText(), "2.06 mil");
    EXPECT_EQ (excursion.currentValueText, "2.06 mil");
    EXPECT_EQ (panelOf (page, StatisticCategory::width).minValueLabel.getText(), "1.97 mil");
    EXPECT_EQ (panelOf (page, StatisticCategory::width).maxValueLabel.getText(), "3.15 mil");
    EXPECT_EQ (panelOf (page, StatisticCategory::land).minValueLabel.getText(), "0.79 mil");
    EXPECT_EQ (panelOf (page, StatisticCategory::velocity).maxValueLabel.getText(), "31.5 cm/s");
    EXPECT_FALSE (panelOf (page, StatisticCategory::velocity).imperial);

    page.setImperialDistances (false);
    EXPECT_EQ (excursion.maxValueLabel.getText(), juce::String::fromUTF8 ("52.3 μm"));
}

TEST (InspectionStatistics, HeatMapRampsFromTheThresholdParameters)
{
    StatisticsPage p;
    auto& page = p.page;
    p.setThreshold (StatisticCategory::excursion, 100.0);
    p.setThreshold (StatisticCategory::land, 15.0);
    p.setThreshold (StatisticCategory::velocity, 40.0);

    const auto near = [] (std::vector<double> expected)
    {
        std::vector<testing::Matcher<float>> matchers;
        for (auto e : expected)
            matchers.push_back (testing::FloatNear ((float) e, std::abs ((float) e) * 1e-6f + 1e-12f));
        return testing::ElementsAreArray (matchers);
    };
    EXPECT_THAT (thresholdsOf (page.heatMapRamps[0]), near ({ 0, 0, 49.375e-6, 98.75e-6, 101.25e-6 }));
    EXPECT_THAT (thresholdsOf (page.heatMapRamps[3]), near ({ 13.75e-6, 16.25e-6, 0.50000813, 1, 1 }));
    // Velocity in m/s, as the velocities it colours: 40 cm/s.
    EXPECT_THAT (thresholdsOf (page.heatMapRamps[2]), near ({ 0, 0, 0.195, 0.39, 0.41 }));

    EXPECT_EQ (page.heatMapRamps[0].hot, juce::Colour (0xffb98ffe));
    EXPECT_EQ (page.heatMapRamps[3].cold, juce::Colour (0xfffe8fb5));
    EXPECT_EQ (page.heatMapRamps[3].normal, juce::Colour (0xff101010));

    // The frame reads the same ramps.
    const auto inputs = page.microscope.readInputs();
    EXPECT_EQ (thresholdsOf (inputs.excursionRamp), thresholdsOf (page.heatMapRamps[0]));
    EXPECT_EQ (thresholdsOf (inputs.landRamp), thresholdsOf (page.heatMapRamps[3]));
    EXPECT_EQ (thresholdsOf (inputs.velocityRamp), thresholdsOf (page.heatMapRamps[2]));
    EXPECT_EQ (inputs.velocityRamp.hot, juce::Colour (0xfffecb8f));
    EXPECT_EQ (thresholdsOf (inputs.widthRamp), thresholdsOf (HeatMapRamp {}));  // not changed yet

    // A value beyond the parameter's range counts as its end.
    p.setThreshold (StatisticCategory::width, 500.0);
    EXPECT_FLOAT_EQ (page.heatMapRamps[1].t4, 201.25e-6f);
}

TEST (InspectionStatistics, CategoryPresentationAndTheMarker)
{
    StatisticsPage p;
    auto& page = p.page;
    p.driver.switchMode (false);
    for (auto c : { StatisticCategory::excursion, StatisticCategory::width, StatisticCategory::velocity, StatisticCategory::land })
        p.setThreshold (c, p.parameter (ParamIndex::ExcursionThreshold + (int) c).getValue());

    // No category on: circle, waveform colours and caption stay; every slider hides.
    page.colourCircle.colour = juce::Colour (0xff123456);
    page.thresholdCaptionLabel.setText ("caption", juce::dontSendNotification);
    p.sliders[1].setVisible (true);
    const auto fillBefore = page.thumbnail.fill;
    page.applyStatisticCategory();
    EXPECT_EQ (page.colourCircle.colour, juce::Colour (0xff123456));
    EXPECT_EQ (page.thresholdCaptionLabel.getText(), "caption");
    EXPECT_TRUE (page.thumbnail.fill == fillBefore);
    for (auto& s : p.sliders)
        EXPECT_FALSE (s.isVisible());

    // Values of the whole range 0..200 μm in the excursion channel, 0..2 m/s in velocity.
    std::vector<float> ramp (201);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 200.0f;
    page.categoryNormalisers = { 200e-6f, 1.0f, 2.0f, 1.0f };
    const auto data = bufferOf ({ ramp, ramp, ramp, ramp });
    page.updateWaveform (data, 195.0, 0.0);

    page.selectStatisticCategory (0);
    EXPECT_EQ (page.histogramMarker.lowColour, juce::Colour (0xff5f5f5f));
    EXPECT_EQ (page.histogramMarker.highColour, juce::Colour (0xffb98ffe));
    EXPECT_EQ (page.colourCircle.colour, juce::Colour (0xffb98ffe));
    EXPECT_EQ (page.thresholdCaptionLabel.getText(), "Greater than");
    EXPECT_TRUE (p.sliders[0].isVisible());
    EXPECT_FALSE (p.sliders[1].isVisible());
    // 100 μm on a range of 0..200 μm.
    EXPECT_NEAR (page.histogramMarker.thresholdPosition, 0.5f, 1e-6f);
    EXPECT_EQ (panelOf (page, StatisticCategory::excursion).maxValueLabel.getText(), juce::String::fromUTF8 ("200.0 μm"));
    EXPECT_EQ (panelOf (page, StatisticCategory::excursion).minValueLabel.getText(), juce::String::fromUTF8 ("0.0 μm"));

    // Velocity: 40 cm/s of 0..2 m/s.
    page.selectStatisticCategory (2);
    EXPECT_NEAR (page.histogramMarker.thresholdPosition, 0.2f, 1e-6f);
    EXPECT_EQ (page.histogramMarker.highColour, juce::Colour (0xfffecb8f));

    page.selectStatisticCategory (3);
    EXPECT_EQ (page.thresholdCaptionLabel.getText(), "Smaller than");
    EXPECT_EQ (page.colourCircle.colour, juce::Colour (0xfffe8fb5));
    EXPECT_EQ (page.histogramMarker.lowColour, juce::Colour (0xfffe8fb5));
    EXPECT_EQ (page.histogramMarker.highColour, juce::Colour (0xff5f5f5f));

    // The marker clamps the value at the play head to the range.
    page.selectStatisticCategory (0);
    auto& excursion = panelOf (page, StatisticCategory::excursion);
    for (auto [value, position] : { std::pair { 300e-6f, 1.0f }, { -1e-6f, 0.0f }, { 50e-6f, 0.25f } })
    {
        excursion.currentValue = value;
        page.updateInfoArea();
        EXPECT_NEAR (page.histogramMarker.lastValue, position, 1e-6f) << value;
        EXPECT_NEAR (page.histogramMarker.position.target, position, 1e-6) << value;
    }

    // A data set of no width puts everything at 0.
    page.updateWaveform (bufferOf ({ { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f } }), 195.0, 0.0);
    EXPECT_EQ (page.markerPosition (1.0f), 0.0f);
}

TEST (InspectionStatistics, HistogramBins)
{
    HistogramData h;
    InspectionPage::buildHistogram (h, bufferOf ({ { 0.25f, -1.0f, 1.0f, 0.25f, 0.0f } }), 0);
    EXPECT_EQ (h.low, -1.0f);
    EXPECT_EQ (h.high, 1.0f);
    EXPECT_EQ (h.bins[0], 0.5f);    // the smallest
    EXPECT_EQ (h.bins[63], 0.5f);   // the largest
    EXPECT_EQ (h.bins[39], 1.0f);   // 0.25 twice: (1.25 / 2) * 63 = 39.4
    EXPECT_EQ (h.bins[31], 0.5f);   // 0: 31.5
    EXPECT_FLOAT_EQ (h.binSum, 2.5f);
    EXPECT_FLOAT_EQ (h.mean, 0.1f);

    // Equal values: a range of no width, the bins all 0, sum and mean as they were.
    InspectionPage::buildHistogram (h, bufferOf ({ { 0.3f, 0.3f, 0.3f } }), 0);
    EXPECT_EQ (h.low, 0.3f);
    EXPECT_EQ (h.high, 0.3f);
    EXPECT_EQ (std::count (h.bins.begin(), h.bins.end(), 0.0f), 64);
    EXPECT_FLOAT_EQ (h.binSum, 2.5f);

    // A cleared buffer and a channel it does not have.
    juce::AudioBuffer<float> cleared (1, 8);
    cleared.clear();
    for (int channel : { 0, 1 })
    {
        InspectionPage::buildHistogram (h, cleared, channel);
        EXPECT_TRUE (h.isEmpty());
        EXPECT_EQ (std::count (h.bins.begin(), h.bins.end(), 0.0f), 64);
    }
}

TEST (InspectionStatistics, WaveformTextsRangesAndZoom)
{
    StatisticsPage p (612);  // a thumbnail 600 pixels wide
    auto& page = p.page;
    ASSERT_EQ (page.thumbnail.getWidth(), 600);
    p.driver.switchMode (false);

    // Empty: the start time and its revolutions, no range, every bin 0.
    page.updateWaveform (juce::AudioBuffer<float> (4, 0), 195.0, 12.0);
    EXPECT_EQ (page.positionEndLabel.getText(), "/  00:12.000");
    EXPECT_EQ (page.revolutionTotalLabel.getText(), "/  6.7");
    EXPECT_EQ (page.waveformScrollBar.getMaximumRangeLimit(), 0.0);
    EXPECT_EQ (page.waveformScrollBar.getCurrentRange(), juce::Range<double> (0.0, 0.0));
    EXPECT_EQ (page.waveformZoomSlider.getMinimum(), 1.0);
    EXPECT_EQ (page.waveformZoomSlider.getMaximum(), 2.0);
    EXPECT_EQ (page.playHeadOverlay.length, 0.0);
    for (const auto& h : page.histogramData)
        EXPECT_EQ (std::count (h.bins.begin(), h.bins.end(), 0.0f), 64);

    // 90 s at 33 1/3 rpm.
    page.waveformZoom = 5.0;
    juce::AudioBuffer<float> ninety (4, 90 * 195);
    ninety.clear();
    page.updateWaveform (ninety, 195.0, 0.0);
    EXPECT_EQ (page.positionEndLabel.getText(), "/  01:30.000");
    EXPECT_EQ (page.revolutionTotalLabel.getText(), "/  50.0");
    EXPECT_DOUBLE_EQ (page.playHeadOverlay.length, 90.0);
    EXPECT_DOUBLE_EQ (page.thumbnail.knownLength, 90.0);
    EXPECT_DOUBLE_EQ (page.thumbnailRulers.revolutionLength, 1.8);
    EXPECT_EQ (page.waveformScrollBar.getMaximumRangeLimit(), 90.0);
    EXPECT_TRUE (page.thumbnail.oneSided && page.thumbnailRulers.oneSided);
    EXPECT_EQ (page.thumbnail.channel, 0);  // excursion while none is selected

    // 30 minutes: 1800 × 195 / 600 × 20. The stored zoom survives.
    juce::AudioBuffer<float> long30 (4, 1800 * 195);
    long30.clear();
    page.updateWaveform (long30, 195.0, 0.0);
    EXPECT_DOUBLE_EQ (page.waveformZoomSlider.getMaximum(), 11700.0);
    EXPECT_EQ (page.waveformZoomSlider.getMinimum(), 1.0);
    EXPECT_EQ (page.waveformZoomSlider.getValue(), 5.0);
    EXPECT_EQ (page.waveformZoom, 5.0);

    // A rate that is not positive and finite loads nothing.
    for (double rate : { 0.0, -195.0, std::nan ("") })
    {
        page.updateWaveform (ninety, rate, 0.0);
        EXPECT_EQ (page.playHeadOverlay.length, 0.0) << rate;
        EXPECT_EQ (page.waveformZoomSlider.getMaximum(), 2.0) << rate;
    }

    // The groove microscope draws both channels in one colour.
    p.driver.switchMode (true);
    juce::AudioBuffer<float> groove (2, 441);
    groove.clear();
    page.updateWaveform (groove, 44100.0, 3.0);
    EXPECT_EQ (page.thumbnail.channel, -1);
    EXPECT_FALSE (page.thumbnail.oneSided);
    EXPECT_EQ (page.positionEndLabel.getText(), "/  00:03.010");
}

TEST (InspectionStatistics, EndToEndFromTheLatheModels)
{
    StatisticsPage p;
    auto& page = p.page;
    page.microscope.rpm = 100.0 / 3.0;

    // A disc side of 4 s cut from a swelling sine, placed by the side's groove model.
    const double rate = 44100.0, seconds = 4.0;
    GrooveModel side;
    side.configure (0, (std::int64_t) (seconds * rate), page.microscope.rpm, 0.5, rate);
    side.configureWithMarkers (0.1463, 0.0532, page.microscope.rpm, 75e-6, 50e-6, 25e-6, 0.001, 1.0, 0.0, 0.0, 0.5, 1.0, 1.0,
                               0.07 / 6283.185307179586, 1.0, 1.0);
    for (std::int64_t i = 0; i < (std::int64_t) (seconds * rate); ++i)
        side.writeSample (i, 0.2 * (double) i / (seconds * rate) * std::sin (0.05 * (double) i), 0.0);
    side.refresh();
    const auto model = side.publishPlacement (nullptr);
    ASSERT_NE (model, nullptr);
    ASSERT_GT (model->recordCount, 600);
    ASSERT_TRUE (model->maxExcursion.entries[0].isFilled());

    p.driver.switchMode (false);
    for (auto c : { StatisticCategory::excursion, StatisticCategory::width, StatisticCategory::velocity, StatisticCategory::land })
        page.setHeatMapThreshold (c);
    page.selectStatisticCategory (0);
    p.driver.showDiscStatistics (*model, page.microscope.rpm, 0.0);

    // Waveform and histograms over the records.
    EXPECT_NEAR (page.playHeadOverlay.length, model->recordCount / 195.0, 1e-9);
    EXPECT_EQ (page.waveformScrollBar.getMaximumRangeLimit(), page.playHeadOverlay.length);
    const auto& excursionHistogram = page.histogramData[0];
    EXPECT_FLOAT_EQ (excursionHistogram.high, 1.0f);  // normalised by its peak
    EXPECT_GT (excursionHistogram.binSum, 1.0f);
    const float peakExcursion = page.categoryNormalisers[0];
    // The peak of the records' larger edge swing, near the model's own excursion maximum.
    EXPECT_NEAR (peakExcursion, std::abs (model->maxExcursion.entries[0].value), 0.05 * peakExcursion);
    EXPECT_EQ (panelOf (page, StatisticCategory::excursion).valueScale, peakExcursion);

    // Hotspots at their record times; the diameters at the ends of the band.
    EXPECT_DOUBLE_EQ (panelOf (page, StatisticCategory::excursion).maxHotspotTimes.at (0),
                      (double) model->maxExcursion.entries[0].position / 195.0);
    EXPECT_TRUE (panelOf (page, StatisticCategory::excursion).maxHotspotButton.isVisible());
    EXPECT_DOUBLE_EQ (page.startDiameter, 2.0 * p.driver.records.front().radius);
    EXPECT_DOUBLE_EQ (page.endDiameter, 2.0 * p.driver.records.back().radius);
    EXPECT_GT (page.startDiameter, page.endDiameter);

    // The category's panel shows the range of its histogram in μm.
    page.selectStatisticCategory (0);
    auto& excursion = panelOf (page, StatisticCategory::excursion);
    EXPECT_FLOAT_EQ (excursion.maxValue, peakExcursion);
    EXPECT_EQ (excursion.maxValueLabel.getText(),
               juce::String (peakExcursion * 1e6, 1) + juce::String::fromUTF8 (" μm"));

    // The groove microscope from a snapshot of the groove buffer, with its own trackers.
    GrooveBuffer buffer (1.0);
    buffer.setLength (4410.0);
    for (std::int64_t i = 0; i < 2205; ++i)
        buffer.writePoint (i, true, { 0.1 - 1e-6 * (double) i, 0.1 + 1e-6 * (double) i, 0.0, 0.1 - 2e-8 * (double) i },
                           0.5f * std::sin (0.1f * (float) i), 0.0f);
    auto snapshot = buffer.takeSnapshot (0);
    ExtremeTracker::update (snapshot->maxExcursion, 1000, 100, 40e-6);
    ExtremeTracker::update (snapshot->maxVelocity, 441, 100, 0.2);

    p.driver.switchMode (true);
    p.driver.showGroove (snapshot, 10.0);
    EXPECT_EQ (excursion.maxValueLabel.getText(), juce::String::fromUTF8 ("40.0 μm"));
    EXPECT_THAT (excursion.maxHotspotTimes, testing::ElementsAre (1000.0 / 4410.0));
    EXPECT_EQ (panelOf (page, StatisticCategory::velocity).maxValueLabel.getText(), "20.0 cm/s");
    EXPECT_EQ (panelOf (page, StatisticCategory::land).minValueLabel.getText(), "...");
    EXPECT_EQ (panelOf (page, StatisticCategory::width).minValueLabel.getText(), "...");
    EXPECT_NEAR (page.startDiameter, 0.2, 1e-12);
    EXPECT_NEAR (page.endDiameter, 2.0 * (0.1 - 2e-8 * 2204.0), 1e-12);
    EXPECT_NEAR (page.playHeadOverlay.length, 0.5, 1e-9);
    EXPECT_EQ (page.positionEndLabel.getText(), "/  00:10.500");
    EXPECT_EQ (page.thumbnail.thumbnail->getNumChannels(), 2);
}
