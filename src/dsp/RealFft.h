#pragma once

#include <complex>

struct fftw_plan_s;

/** Real-to-complex and complex-to-real transforms in double precision, the one FFT of the
    program.

    A transform has `size` real points and size/2 + 1 complex bins; with 2 channels the points
    and the bins of both are interleaved (left, right) and both channels are transformed in one
    call. Plans are made in set-up code (prepare()) under one process-wide lock, because the
    planner is not thread-safe and several instances may prepare at once; the transforms
    themselves run lock-free on the audio thread on any arrays of the planned size that are
    aligned to 64 bytes (AlignedBuffer). The inverse is unnormalised: forward then inverse
    multiplies by `size`.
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

    /** Plans transforms of `size` points (0 releases) for 1 or 2 interleaved channels. Returns
        false, and holds no plans, when planning fails or the arguments are out of range.
        [message thread, never the audio thread] Allocates and takes the planner lock. */
    bool prepare (int size, int channels = 1);

    /** Destroys the plans. [message thread] Takes the planner lock. */
    void release() noexcept;

    /** Real points per channel; 0 when unprepared. [any thread] */
    int getSize() const noexcept { return size; }

    /** Interleaved channels (1 or 2); 0 when unprepared. [any thread] */
    int getNumChannels() const noexcept { return channels; }

    /** Complex bins per channel: size/2 + 1. [any thread] */
    int getNumBins() const noexcept { return size > 0 ? size / 2 + 1 : 0; }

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

private:
    fftw_plan_s* forwardPlan = nullptr;
    fftw_plan_s* inversePlan = nullptr;
    int size = 0, channels = 0;
};
