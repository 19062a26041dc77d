/*
 * Turns a pickup model number, a seed, the oversampled rate and the disc speed into the
 * coefficients and constants a playback chain runs on. selectModel() records a request and either
 * installs it at once through update() or leaves it pending; advanceModelChange() then steps a
 * fade down to zero, installs the change there and fades back up. update() sets what depends on
 * the model's pickup constants and ends in design(), which builds the sections, noise loops,
 * resonances and coil angles for the model in designModel. redesign() repeats only that second
 * part, when its inputs have changed. The constructor reserves room for the largest model, and the
 * apply methods translate user settings into flags and linear amounts.
 */
#include "lathe/PlaybackChain.h"

#include "core/HeldLockWork.h"
#include "dsp/ChebyshevDesign.h"
#include "dsp/CookbookSections.h"
#include "dsp/EmphasisFilter.h"
#include "lathe/LatheFilterDesigns.h"
#include "lathe/NoiseLoop.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double nominalRpm = 33.333333333333336;
// Scales the lowpass, the noise section and the noise loops alike, so their levels relative to
// each other do not depend on it.
constexpr double metresPerUnit = 1.2732395447351628e-05; // displacement of the designed sections' unit

// Amplitude decibels: -20 dB gives 0.1. It also converts the Q of high-pass sections, which the
// model tables hold in dB.
double decibelsToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

//==============================================================================
// What update() installs.

// The tone arm of the Club turntable; the Midfi arm shares its length.
struct ArmTriple
{
    double length, overhang, offsetDegrees;
};
constexpr ArmTriple clubArm { 0.23, 0.015, 22.0 };

// One low shelf of the pickup equaliser. The numerator gain is linear and multiplies the whole
// section, on top of the shelf's own gain in dB.
struct PickupEqShelf
{
    // The frequency is in Hz; update() divides it by the rate before designing.
    double frequency, gainDb, q, numeratorGain;
};

// Fixed data of one pickup model. In the two-element arrays the index is that of the tracer, the
// generator or the equaliser section it is installed in.
struct PickupConstants
{
    // Lengths are in metres, the offset angle in degrees.
    double armLength, overhang, offsetDegrees;
    double tipLength, tipHeight, contactHalfLength;
    double trackingAcceleration[2];
    double sensitivity[2], offset[2];
    PickupEqShelf shelves[2];
};

PickupConstants makeHifi() noexcept
{
    // The contact half length is capped at TrackingGeometry::contactLimit, here and in the other
    // two models, so a larger table value takes no effect.
    return { 0.305, 0.012254376633911046, 17.13296344131566,
             3.7999999999999996e-06, 3.8e-06, std::min (2.68700576850888e-06, TrackingGeometry::contactLimit),
             { 753.9822368615503, 753.9822368615503 },
             { 3926.9908169872406, 4833.21946706122 }, { -0.01, 0.0095 },
             { { 650.0, -17.0, 0.6, decibelsToGain (-10.0) }, { 100.0, -12.0, 0.5, 1.0 } } };
}

PickupConstants makeClub() noexcept
{
    // The sensitivities are reciprocals of a gain times a small constant: 9 dB is a factor of
    // 2.818, so the first is 1 / (2.818 * 0.00031831), about 1114.7. Raising the dB figure
    // therefore lowers the sensitivity.
    return { clubArm.length, clubArm.overhang, clubArm.offsetDegrees,
             1.0642317380352643e-05, 1.3353064961526408e-05, std::min (6.632939132703586e-06, TrackingGeometry::contactLimit),
             { 344.71764683772824, 284.89061722126297 },
             { 1.0 / (decibelsToGain (9.0) * 0.0003183098861837907), 1.0 / (decibelsToGain (9.0) * 0.00027056340325622207) },
             { -0.01, 0.01 },
             { { 300.0, -16.0, 0.7, 1.0 }, { 100.0, -12.0, 0.5, 1.0 } } };
}

PickupConstants makeMidfi() noexcept
{
    // Null radii 70.3 mm and 116.6 mm: their product and their mean fix overhang and offset.
    const double length = clubArm.length;
    // With null radii r1 and r2, the overhang is L - sqrt(L² - r1·r2) and the sine of the offset
    // angle is (r1 + r2) / (2L). Here r1·r2 = 0.0703 * 0.1166 = 0.00819698 and the mean is
    // 0.09345, which for L = 0.23 gives an overhang of about 18.6 mm and an offset of about 24.0
    // degrees.
    return { length, length - std::sqrt (length * length - 0.00819698), std::asin (0.09345 / length) * 180.0 / M_PI,
             5.938144329896907e-06, 7.674010503658464e-06, std::min (3.6340151560663254e-06, TrackingGeometry::contactLimit),
             { 219.36577526037252, 342.75902384433203 },
             { 1.0 / (decibelsToGain (14.0) * 0.00016711269024649011), 1.0 / (decibelsToGain (14.0) * 0.00023077466748324825) },
             { 0.01, 0.01 },
             { { 700.0, -40.0, 0.5, decibelsToGain (15.0) }, { 100.0, -12.0, 0.5, 1.0 } } };
}

// Maps a model number to its constants. Numbers other than 2, 3 and 4 give nullptr, which the
// callers must check before reading.
const PickupConstants* pickupConstants (int32_t model) noexcept
{
    // All three sets are built on the first call, whichever model is asked for; later calls return
    // pointers to the same objects, which stay valid for the life of the process.
    static const PickupConstants hifi = makeHifi(), club = makeClub(), midfi = makeMidfi();

    switch (model)
    {
        case 2: return &hifi;
        case 3: return &club;
        case 4: return &midfi;
        default: return nullptr;
    }
}

//==============================================================================
// What design() builds.

enum class Kind
{
    lowShelf,
    highShelf,
    peak,
    highPass
};

// One filter section as the model tables give it, with the frequency in Hz before scaling by disc
// speed.
struct SectionSpec
{
    Kind kind;
    double frequency, q, gainDb; ///< a high-pass gives q in dB and no gain
};

// Here f is a fraction of the sample rate, not Hz, so callers divide by fs first.
BiquadCoefficients designSection (Kind kind, double f, double q, double gainDb) noexcept
{
    switch (kind)
    {
        case Kind::lowShelf: return cookbook::lowShelf (f, gainDb, q);
        case Kind::highShelf: return cookbook::highShelf (f, gainDb, q);
        case Kind::peak: return cookbook::peaking (f, gainDb, q);
        // The Q arrives in dB and is made linear here: 10 dB becomes about 3.16. A variation of Q
        // is therefore applied to the dB value, before this conversion.
        case Kind::highPass: return cookbook::highPass (f, decibelsToGain (q));
    }
    return {};
}

// Bits saying which values of a resonance are randomised. A cleared bit takes no draw at all, so
// changing a mask shifts each later draw of the same design, including those for the coil angles.
enum Varied : uint32_t
{
    variedFrequency = 1,
    variedQ = 2,
    variedGain = 4,
    variedAll = 7
};

// One row of a model's resonance table, naming the cascade and the stage it fills. Row order is
// also draw order, so reordering rows changes what a given seed produces.
struct ResonanceSpec
{
    bool sideSignal; ///< false: resonanceA (mid), true: resonanceB (side)
    int32_t stage;
    SectionSpec section;
    uint32_t varied;
};

// Everything design() needs to know about one model. The rows of the resonance table must fill
// each stage of both cascades exactly once: hifi has 9 rows for 5 + 4 stages, club 4 for 2 + 2,
// midfi 6 for 3 + 3. A stage without a row would keep the coefficients it had before.
struct ModelDesign
{
    double lowpassFrequency, lowpassGainDb;
    int32_t numCartridgeSections;
    SectionSpec cartridge[4];
    double loopNoiseDb, noiseShapingDb;
    double spread; ///< relative spread of the per-instance variations
    // At most 5 and 4, the room the constructor reserves; a larger model needs larger reserves
    // there, as does one with more than 4 cartridge sections.
    int32_t numStagesA, numStagesB;
    int32_t numResonances;
    ResonanceSpec resonances[9];
    double crosstalkDb;
};

constexpr ModelDesign hifiDesign {
    8000.0, 0.0,
    3, { { Kind::lowShelf, 165.0, 0.8, 18.0 }, { Kind::highShelf, 14500.0, 0.5, -10.0 }, { Kind::peak, 350.0, 0.5, 5.0 } },
    -25.0, -55.0,
    0.01,
    5, 4,
    9, { { false, 0, { Kind::peak, 3200.0, 1.4, -1.0 }, variedAll },
         { false, 1, { Kind::peak, 4700.0, 1.4, -1.0 }, variedAll },
         { false, 2, { Kind::highShelf, 7000.0, 0.7, 1.5 }, variedAll },
         { true, 0, { Kind::peak, 3200.0, 1.4, -1.0 }, variedAll },
         { true, 1, { Kind::peak, 4700.0, 1.4, -1.0 }, variedAll },
         { true, 2, { Kind::highShelf, 7000.0, 0.7, 1.5 }, variedAll },
         { false, 3, { Kind::highPass, 8.496, 1.5, 0.0 }, variedFrequency | variedQ },
         { false, 4, { Kind::peak, 15.8, 1.0, -3.0 }, variedAll },
         { true, 3, { Kind::highPass, 9.375, 8.5, 0.0 }, variedFrequency } },
    -25.0
};

constexpr ModelDesign clubDesign {
    5000.0, 2.6,
    4, { { Kind::lowShelf, 165.0, 0.8, 18.0 }, { Kind::highShelf, 9000.0, 0.5, -7.0 }, { Kind::peak, 350.0, 0.5, 5.0 }, { Kind::peak, 713.0, 0.5, 8.6 } },
    -30.0, -54.4,
    0.025,
    2, 2,
    4, { { false, 0, { Kind::peak, 20000.0, 3.0, 4.0 }, variedAll },
         { true, 0, { Kind::peak, 22000.0, 3.0, 7.0 }, variedAll },
         { false, 1, { Kind::highPass, 12.74, 10.0, 0.0 }, variedFrequency | variedQ },
         { true, 1, { Kind::highPass, 15.08, 9.5, 0.0 }, variedFrequency | variedQ } },
    -23.0
};

constexpr ModelDesign midfiDesign {
    6000.0, 2.0,
    4, { { Kind::highShelf, 3905.0, 0.5, -3.4 }, { Kind::peak, 17200.0, 1.78, -7.4 }, { Kind::lowShelf, 212.0, 0.7, -6.1 }, { Kind::peak, 123.0, 0.27, 6.9 } },
    -30.0, -54.4,
    0.02,
    3, 3,
    6, { { false, 0, { Kind::peak, 16000.0, 2.0, 4.0 }, variedAll },
         { true, 0, { Kind::peak, 18000.0, 3.0, 4.7 }, variedAll },
         { false, 1, { Kind::lowShelf, 2000.0, 0.5, -0.8 }, variedFrequency | variedGain },
         { true, 1, { Kind::lowShelf, 2000.0, 0.5, -0.8 }, variedFrequency | variedGain },
         { false, 2, { Kind::highPass, 8.2, 11.0, 0.0 }, variedFrequency | variedQ },
         { true, 2, { Kind::highPass, 9.4, 12.2, 0.0 }, variedFrequency | variedQ } },
    -22.0
};

// Accepts the same numbers as pickupConstants(); a new model has to be added to both, to the range
// check in selectModel() and to longestNoiseTable().
const ModelDesign* modelDesign (int32_t model) noexcept
{
    switch (model)
    {
        case 2: return &hifiDesign;
        case 3: return &clubDesign;
        case 4: return &midfiDesign;
        default: return nullptr;
    }
}

// The weighting of the resonance normalisation: 1/f tilted by two fixed sections designed for
// 192 kHz (a +4 dB high shelf and a low-frequency high-pass).
double noiseWeightFilterPower (double f) noexcept
{
    // Both sections are evaluated at f / 192000 whatever the chain's rate, so the weights do not
    // change with fs.
    static const BiquadCoefficients shelf = cookbook::highShelfSection (std::sqrt (std::pow (10.0, 4.0 / 20.0)), 0.9987891469499055, 0.034786778631256676);
    static const BiquadCoefficients highPass { 0.9987565870569799, -1.9975131741139598, 0.9987565870569799, 1.99751240059511, -0.9975139476328096 };

    const auto h = shelf.responseAt (f / 192000.0) * highPass.responseAt (f / 192000.0);
    return std::norm (h);
}

// Trapezoidal integral of `values` over `frequencies`.
template <typename Values>
double integrate (const Values& values, const std::array<double, PlaybackChain::numNoiseWeights>& frequencies, size_t count) noexcept
{
    // With a count of 0 or 1 the loop does not run and the integral is 0, a case
    // normaliseResonances() handles separately.
    double sum = 0.0;
    for (size_t k = 0; k + 1 < count; ++k)
        sum += (values[k] + values[k + 1]) * (frequencies[k + 1] - frequencies[k]) / 2.0;
    return sum;
}

/** The weighting over which the resonances are normalised: its frequencies (20 Hz · 2^(i/3),
    the last 20480 Hz), the weights 1/f times the power of the tilt sections, and the norm of
    the weighting alone. The same for every chain and rate. */
struct NoiseWeighting
{
    std::array<double, PlaybackChain::numNoiseWeights> frequencies {};
    std::array<double, PlaybackChain::numNoiseWeights> weights {};
    double norm = 0.0;
};

/** Computed once per process, by the first chain built (thread-safe). */
const NoiseWeighting& noiseWeighting()
{
    static const NoiseWeighting weighting = [] {
        NoiseWeighting w;
        for (int32_t i = 0; i < PlaybackChain::numNoiseWeights - 1; ++i)
            w.frequencies[(size_t) i] = std::exp (i / 30.0 * 6.931471805599454 + 2.995732273553991); // 20·2^(i/3)
        w.frequencies[PlaybackChain::numNoiseWeights - 1] = 20480.000000000007;

        for (size_t i = 0; i < w.weights.size(); ++i)
            w.weights[i] = 1.0 / w.frequencies[i] * noiseWeightFilterPower (w.frequencies[i]);

        // The square root makes this an RMS-like value, comparable with the root taken over the
        // weighted response in normaliseResonances().
        w.norm = std::sqrt (integrate (w.weights, w.frequencies, w.weights.size()));
        return w;
    }();
    return weighting;
}

size_t longestNoiseTable()
{
    // Covers the same models and the same two loops that designModelSections() loads, so the
    // reserved sample buffers fit whichever model is selected.
    size_t longest = 0;
    for (int32_t model = 2; model <= 4; ++model)
        for (int32_t loop = 0; loop < 2; ++loop)
            longest = std::max (longest, grooveNoiseTable (model, loop).size());
    return longest;
}
} // namespace

//==============================================================================
double PlaybackChain::Generator::operatingPoint (double offset) noexcept
{
    // The result is the larger root s of 12.75·s² + 20.425·s + log10((k - offset) / (k + offset))
    // = 0. An offset of 0 gives 0, and 0.01 gives about 0.0101. The offset must lie strictly
    // between -k and k or the logarithm has no finite value; the tables stay within ±0.01.
    constexpr double k = 0.04252577546176272;
    return std::sqrt (0.6415695886197617 - std::log10 ((k - offset) / (offset + k)) / 12.75) - 0.8009803921568628;
}

TrackingGeometry::Stylus PlaybackChain::stylusOf (int32_t model, int32_t tracer) noexcept
{
    // An unknown model yields a default-constructed stylus. Any tracer number other than 0 takes
    // the second tracking acceleration.
    const auto* constants = pickupConstants (model);
    if (constants == nullptr)
        return {};

    TrackingGeometry::Stylus stylus;
    stylus.tipLength = constants->tipLength;
    stylus.tipHeight = constants->tipHeight;
    stylus.contactHalfLength = constants->contactHalfLength;
    stylus.armLength = constants->armLength;
    stylus.overhang = constants->overhang;
    stylus.offsetAngleDegrees = constants->offsetDegrees;
    stylus.trackingAcceleration = constants->trackingAcceleration[tracer == 0 ? 0 : 1];
    return stylus;
}

PlaybackChain::PlaybackChain()
{
    // Room for the largest model, so that no design allocates later.
    pickupEq.sections.reserve (2);
    inverseEq.sections.reserve (2);
    cartridgeEq.sections.reserve (4);
    resonanceA.setNumStages (1);
    resonanceB.setNumStages (1);
    resonanceA.stages.reserve (5);
    resonanceB.stages.reserve (4);

    const auto longest = longestNoiseTable();
    for (auto& loop : noiseLoops)
    {
        loop.samples.reserve (longest);
        loop.antiImagingFilter.stages.reserve (4);
    }

    responseGrid.zInverse.reserve (numNoiseWeights);
    responseGrid.angularFrequencies.reserve (numNoiseWeights);
    resonanceResponse.reserve (numNoiseWeights);

    // The weighting is shared by the whole process; each chain keeps its own copy of the values.
    const NoiseWeighting& weighting = noiseWeighting();
    noiseWeightFrequencies = weighting.frequencies;
    noiseWeights = weighting.weights;
    noiseWeightNorm = weighting.norm;
}

//==============================================================================
void PlaybackChain::update() noexcept
{
    if (const auto* constants = pickupConstants (pickupModel))
    {
        // Each tracer and its generator are set up as a pair under one index.
        for (int32_t k = 0; k < 2; ++k)
        {
            tracers[(size_t) k].setStylus (stylusOf (pickupModel, k));
            generators[(size_t) k].sensitivity = constants->sensitivity[k];
            generators[(size_t) k].inverseSensitivity = 1.0 / constants->sensitivity[k];
            generators[(size_t) k].offset = constants->offset[k];
        }

        pickupEq.resizeSections (2);
        for (size_t k = 0; k < 2; ++k)
        {
            const auto& shelf = constants->shelves[k];
            auto coefficients = cookbook::lowShelf (shelf.frequency / fs, shelf.gainDb, shelf.q);
            coefficients.scaleNumerator (shelf.numeratorGain);
            pickupEq.sections[k].setCoefficients (coefficients);
        }
        // Must follow the loop above, since the inverse is computed from the coefficients just set
        // in pickupEq.
        setSections (inverseEq, pickupEq);
    }

    // design() and its helpers read designModel, not pickupModel, so this assignment is what makes
    // the selected model the built one.
    designModel = pickupModel;
    design();

    measurementReset = true;
    measurementRampPosition = 0;
    measurementRampFalling = false;

    pickupEq.reset();
    inverseEq.reset();

    // Each generator starts at the resting value for its own offset, so this has to come after the
    // offsets are installed.
    for (auto& generator : generators)
        generator.state = Generator::operatingPoint (generator.offset);
}

void PlaybackChain::selectModel (int32_t model, int32_t processorSeed, double oversampledRate) noexcept
{
    if (model < 2 || model > 4)
        return;

    // The addition is unsigned so that a seed near the top of the 32-bit range wraps instead of
    // overflowing a signed integer.
    const auto newDesignSeed = (int32_t) ((uint32_t) processorSeed + 5u);
    // Matching fields alone are not enough to skip: the model must also be built already or
    // waiting to be built. Otherwise a first call that happens to match the initial values would
    // leave the chain undesigned.
    if (model == pickupModel && newDesignSeed == designSeed && oversampledRate == fs && (updatePending || designModel == model))
        return;

    const double previousRate = fs;
    pickupModel = model;
    designSeed = newDesignSeed;
    fs = oversampledRate;

    // A new rate cannot wait for the fade, because the installed coefficients are computed for the
    // old one. Changes are also installed at once until advanceModelChange() has run and set
    // deferralAllowed.
    if (previousRate != fs || ! deferralAllowed)
        update();
    else
        updatePending = true;
}

// Moves the fade by one step per call and returns true only on the call that installs a pending
// change. From a full fade of N steps, N calls count down and the next one installs; the calls
// after that count up again. A change requested during the fade-in turns it round from where it
// stands.
bool PlaybackChain::advanceModelChange() noexcept
{
    if (! updatePending)
    {
        fadingOut = false;
        deferralAllowed = true;
        if (fadePosition < fadeLength)
            ++fadePosition;
        return false;
    }

    fadingOut = true;
    if (fadePosition != 0)
    {
        --fadePosition;
        return false;
    }

    // Cleared first because redesign() returns without doing anything while it is set. If the
    // model is the one already built, as after switching away and back during the fade, only the
    // seed can call for work, and the pickup equalisers and generator states are left running.
    updatePending = false;
    if (pickupModel != designModel)
        update();
    else
        redesign();
    deferralAllowed = true;
    return true;
}

// Makes `result` the reciprocal of `source`, section by section, so that the two in series cancel.
// The sources must have a nonzero b0.
void PlaybackChain::setSections (FilterCascade& result, const FilterCascade& source) noexcept
{
    result.resizeSections (source.numSections);

    for (size_t k = 0; k < result.sections.size() && k < source.sections.size(); ++k)
    {
        const auto& s = source.sections[k];
        // Feedback coefficients are stored with the sign with which they are added, so H = (b0 +
        // b1·z⁻¹ + b2·z⁻²) / (1 - a1·z⁻¹ - a2·z⁻²). Swapping numerator and denominator and
        // dividing by b0 to bring the leading term back to 1 gives these five values.
        result.sections[k].setCoefficients ({ 1.0 / s.b0, -s.a1 / s.b0, -s.a2 / s.b0, -s.b1 / s.b0, -s.b2 / s.b0 });
    }
    result.reset();
}

//==============================================================================
void PlaybackChain::redesign() noexcept
{
    // A model or seed change under way is designed where its fade-out ends.
    if (updatePending)
        return;
    // The comparison covers all the inputs of design(), so repeated calls with nothing changed
    // cost only this test.
    if (! (designedFor == DesignedFor { designModel, designSeed, fs, rpm }))
        design();
}

void PlaybackChain::design() noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::design, "pickup chain");
    designedFor = { designModel, designSeed, fs, rpm };
    // Filter frequencies follow the square root of the speed: at 45 rpm the factor is sqrt(1.35),
    // about 1.162, which moves an 8000 Hz corner to about 9295 Hz.
    const double speedScale = std::sqrt (rpm / nominalRpm);

    designModelSections (speedScale);

    for (auto& crackle : crackleGenerators)
        crackle.model = designModel;
    for (auto& clicks : clickGenerators)
        clicks.model = designModel;

    stylus.model = designModel;
    stylus.rate = fs;
    stylus.rpm = rpm;
    stylus.compute();

    // A new generator from the same seed on each design, so a change of rate or speed repeats the
    // same variations. The resonances draw first and the coil angles after them; that order is
    // part of what a seed means.
    Lcg48 draws ((int64_t) designSeed + 13);
    designResonances (speedScale, draws);

    // Coil angles around 45°, spread by the model's crosstalk.
    const auto* model = modelDesign (designModel);
    // With c the crosstalk as a gain, t1 and t2 are the two angles near 45° where sine and cosine
    // differ by c. At -25 dB, c is 0.0562 and they are about 42.7° and 47.3°. Without a model c is
    // 0 and both are 45°.
    const double c = model != nullptr ? decibelsToGain (model->crosstalkDb) : 0.0;
    const double root = std::sqrt (2.0 - c * c);
    const double t1 = M_PI - 2.0 * std::atan ((root + 1.0) / (1.0 - c));
    const double t2 = 2.0 * std::atan ((root - 1.0) / (1.0 - c));
    const double a1 = t1 + draws.next() * (t2 - t1);
    const double a2 = t1 + draws.next() * (t2 - t1);
    coilAngles = { std::sin (a1), std::cos (a1), std::sin (a2), std::cos (a2) };

    // Has to run after designResonances(), which replaces the coefficients that this scales in
    // place.
    normaliseResonances();
}

void PlaybackChain::designModelSections (double speedScale) noexcept
{
    const auto* model = modelDesign (designModel);
    if (model == nullptr)
        return;

    auto lowpass = designSecondOrderLowpass (model->lowpassFrequency * speedScale, fs, 0.7071067811865476);
    lowpass.scaleNumerator (decibelsToGain (model->lowpassGainDb) * metresPerUnit);
    lowpassSection.setCoefficients (lowpass);

    cartridgeEq.resizeSections (model->numCartridgeSections);
    for (size_t k = 0; k < cartridgeEq.sections.size(); ++k)
    {
        const auto& spec = model->cartridge[k];
        cartridgeEq.sections[k].setCoefficients (designSection (spec.kind, spec.frequency * speedScale / fs, spec.q, spec.gainDb));
    }
    // Model 4 gets 3 dB more on its last cartridge section. The loop above has just rewritten that
    // section, so the gain does not build up over repeated designs.
    if (designModel == 4)
    {
        auto last = cartridgeEq.sections.back().getCoefficients();
        last.scaleNumerator (decibelsToGain (3.0));
        cartridgeEq.sections.back().setCoefficients (last);
    }

    const double loopGain = decibelsToGain (model->loopNoiseDb) * 3.0517578125e-05 * (decibelsToGain (20.0) * metresPerUnit);
    // The noise loops follow the speed in direct proportion, unlike the filters: 2000 at 33⅓ rpm
    // becomes 2700 at 45 rpm.
    const double loopRate = (rpm / nominalRpm) * 2000.0;
    for (int32_t k = 0; k < 2; ++k)
    {
        const auto& table = grooveNoiseTable (designModel, k);
        designChebyshevSections (noiseLoops[(size_t) k], table.data(), (int32_t) table.size(), loopGain, loopRate);
    }

    EmphasisFilter::design (noiseSection, 2, fs);
    auto shaping = noiseSection.getCoefficients();
    shaping.scaleNumerator (decibelsToGain (model->noiseShapingDb) * metresPerUnit);
    noiseSection.setCoefficients (shaping);
}

void PlaybackChain::designResonances (double speedScale, Lcg48& draws) noexcept
{
    const auto* model = modelDesign (designModel);
    if (model == nullptr)
        return;

    resonanceA.resizeStages (model->numStagesA);
    resonanceB.resizeStages (model->numStagesB);

    // Varies a value in proportion to itself: with a spread of 0.01 and a deviation of 1, 3200 Hz
    // becomes 3232 Hz. A gain of 0 dB would stay 0, and an unvaried value leaves the generator
    // untouched.
    const auto vary = [&draws, model] (double value, bool varied)
    { return varied ? value + value * model->spread * draws.nextDeviation() : value; };

    for (int32_t i = 0; i < model->numResonances; ++i)
    {
        const auto& resonance = model->resonances[i];
        const auto& spec = resonance.section;

        // Every draw comes before the half-rate check of the stage.
        const double frequency = vary (spec.frequency * speedScale, (resonance.varied & variedFrequency) != 0);
        const double q = vary (spec.q, (resonance.varied & variedQ) != 0);
        const double gainDb = vary (spec.gainDb, (resonance.varied & variedGain) != 0);

        auto& cascade = resonance.sideSignal ? resonanceB : resonanceA;
        cascade.stages[(size_t) resonance.stage].setCoefficients (designSection (spec.kind, frequency / fs, q, gainDb));
    }
}

void PlaybackChain::normaliseResonances() noexcept
{
    // The grid depends only on the rate, so changes of model, seed or speed reuse it.
    if (responseGridRate != fs)
    {
        responseGrid.setFrequencies (noiseWeightFrequencies.data(), (size_t) numNoiseWeightFrequencies, fs);
        responseGridRate = fs;
    }

    resonanceA.evaluateResponse (responseGrid, resonanceResponse);

    std::array<double, numNoiseWeights> weighted {};
    const size_t count = std::min (resonanceResponse.size(), weighted.size());
    for (size_t k = 0; k < count; ++k)
    {
        const auto h = resonanceResponse[k];
        // An infinite response can pair infinity with NaN, whose squared magnitude would be NaN.
        // Forcing infinity here makes r infinite and the gain 0 instead of spreading NaN into the
        // coefficients.
        const double power = std::isinf (h.real()) || std::isinf (h.imag()) ? HUGE_VAL : std::norm (h);
        weighted[k] = power * noiseWeights[k];
    }

    // r is the weighted RMS gain of the mid cascade, and 1 for a flat response. If the cascade
    // doubles the level, r is 2 and the gain 0.5; an r of 0 leaves the level alone.
    const double r = std::sqrt (integrate (weighted, noiseWeightFrequencies, count)) / noiseWeightNorm;
    const double gain = r == 0.0 ? 1.0 : 1.0 / r;

    // The side cascade takes the gain measured on the mid one, which keeps the level relation
    // between the two.
    for (auto* cascade : { &resonanceA, &resonanceB })
    {
        if (cascade->stages.empty())
            continue;
        auto last = cascade->stages.back().getCoefficients();
        last.scaleNumerator (gain);
        cascade->stages.back().setCoefficients (last);
    }
}

//==============================================================================
void PlaybackChain::applyWear (bool defectsActive, bool wearActive, double amountPercent) noexcept
{
    // With defects off the wear stage stays enabled but its amount is 0; wearActive counts only
    // while defects are on. The two generators get opposite signs, so 50 percent gives -0.5 and
    // 0.5.
    const double amount = defectsActive ? amountPercent / 100.0 : 0.0;
    wearEnabled = defectsActive ? wearActive : true;
    wearGenerators[0].wearAmount = -amount;
    wearGenerators[1].wearAmount = amount;
}

void PlaybackChain::applyDust (bool defectsActive, bool dustActive, double levelDb, double cracklePercent, double clicksPercent) noexcept
{
    // Dust needs both switches. Level and amounts are stored even while it is off, so they are
    // current when it is turned on.
    dustEnabled = dustActive && defectsActive;
    dustLevel = decibelsToGain (levelDb);
    for (auto& crackle : crackleGenerators)
        crackle.amount = cracklePercent / 100.0;
    for (auto& clicks : clickGenerators)
        clicks.amount = clicksPercent / 100.0;
}

void PlaybackChain::applyNoise (bool defectsActive, bool noiseActive, double levelDb) noexcept
{
    // Gated by both switches like dust; the level becomes a linear gain, for instance about 0.5
    // for -6 dB.
    noiseEnabled = noiseActive && defectsActive;
    noiseLevel = decibelsToGain (levelDb);
}
