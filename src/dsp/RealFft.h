#pragma once

#include <complex>
#include <string>


/** Real-to-complex and complex-to-real transforms in double precision, the one FFT of the
    program.

    A transform has `size` real points and size/2 + 1 complex bins; with 2 channels each
    channel's points follow the other's (channel c at c·size), and so do its bins (at
    c·(size/2 + 1)); both channels are transformed in one call.

    Plans are shared by the whole library, one pair per size and channel count, and live as
    long as it is loaded. The first prepare() of a size makes them as quick estimates under the
    process-wide planner lock (FftPlannerLock); unless FFTW already knows measured ones for this
    machine, a background thread measures better plans a few seconds later and swaps them in,
    and every transform from then on runs them: a plan change lands between two transforms and
    changes the results only by rounding. That thread is started on first need and ended and
    joined when the library is unloaded or the process exits. Later preparations of the same
    size reuse the shared plans without planning. The transforms run lock-free on the audio
    thread on any arrays of the planned size that are aligned to 64 bytes (AlignedBuffer). The
    inverse is unnormalised: forward then inverse multiplies by `size`.
*/
class RealFft
{
public:
    RealFft() noexcept = default;
    ~RealFft();
    RealFft (RealFft&& other) noexcept;
    RealFft& operator= (RealFft&& other) noexcept;
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    /** Prepares transforms of `size` points (0 releases) for 1 or 2 channels. Returns false,
        and holds no plans, when planning fails or the arguments are out of range.
        [message thread, never the audio thread] May allocate and take the planner lock. */
    bool prepare (int size, int channels = 1);

    /** Lets go of the plans. [message thread] */
    void release() noexcept;

    /** Real points per channel; 0 when unprepared. [any thread] */
    int getSize() const noexcept { return size; }

    /** Channels (1 or 2); 0 when unprepared. [any thread] */
    int getNumChannels() const noexcept { return channels; }

    /** Complex bins per channel: size/2 + 1. [any thread] */
    int getNumBins() const noexcept { return size > 0 ? size / 2 + 1 : 0; }

    /** True once the transforms run measured plans. [any thread] */
    bool hasMeasuredPlans() const noexcept;

    /** Transforms size·channels real points into getNumBins()·channels bins; the input is left
        as it was. Both arrays 64-byte aligned. [audio thread] No allocation. */
    void forward (const double* input, std::complex<double>* spectrum) const noexcept;

    /** Transforms getNumBins()·channels bins into size·channels real points, unnormalised. The
        spectrum is used as work space and overwritten. Both arrays 64-byte aligned.
        [audio thread] No allocation. */
    void inverse (std::complex<double>* spectrum, double* output) const noexcept;

    /** The ordered real layout of a one-channel spectrum of even size (or size 1), size doubles:
        position 0 the value at 0 Hz, position 1 the (real) value at size/2, then the real and
        imaginary parts of bins 1 … size/2 - 1 in pairs. The inverse transform from that layout
        uses `work` (getNumBins() bins) and leaves `ordered` as it was. [audio thread] */
    void inverseOrdered (const double* ordered, double* output, std::complex<double>* work) const noexcept;

    /** The forward transform into the ordered real layout (see inverseOrdered()); `work` holds
        getNumBins() bins. [audio thread] No allocation. */
    void forwardOrdered (const double* input, double* ordered, std::complex<double>* work) const noexcept;

    /** Measures the plans that wait for it now instead of a few seconds later, and returns
        once no measurement is waiting or running. [any thread but the audio thread] */
    static void finishMeasuring();

    /** Keeps the measured plans of this machine in the file at `path`, so that a later process
        starts with them instead of measuring again: what the file holds is taken over now
        (after checks: a file that is too large, not text or not plans is ignored), and every
        measurement adds its plans to it. The first call of a process decides the file; later
        calls and an empty path do nothing. [message thread] Reads the file; takes the planner
        lock. */
    static void keepMeasuredPlansIn (const std::string& path);

    struct SharedPlans;

private:
    SharedPlans* plans = nullptr;
    int size = 0, channels = 0;
};
