#pragma once

#include "dsp/AlignedBuffer.h"
#include "dsp/RealFft.h"
#include "dsp/StereoFrame.h"

#include <complex>
#include <cstdint>

/** The block size for a kernel of `length` taps: 1 for 0; up to 31 the smallest power of two
    above `length`; from 32 on the smallest multiple of 32 not below `length` whose other
    factors are 3 and 5 only. The block size fixes the convolver's latency. 0 when no such size
    fits in 32 bits. [any thread] */
uint32_t chooseBlockSize (uint32_t length) noexcept;

/** A single-block overlap-add convolver for `numChannels` channels (1 or 2) that
    share one kernel of up to N taps, one frame in and one frame out per call.

    Every N input frames one forward transform of 2N points, a spectral product and one inverse
    transform run; between block ends a call is a store, two loads and an addition. With a
    kernel h of M taps placed at offset d the output is y[n] = Σ h[k]·x[n - N - d - k]. Without
    a kernel (pass-through) the input comes out delayed by N, or by N + N/2 when `centred`,
    which is the latency a centred symmetric kernel of N taps has too, so loading or removing
    such a kernel does not move the signal in time.

    setup() runs while audio is stopped; loadKernel() and the processing run on the audio
    thread, never overlapping each other. Neither loadKernel() nor the processing allocates.
*/
template <int numChannels>
class FftConvolverCore
{
public:
    static_assert (numChannels == 1 || numChannels == 2, "mono or stereo");

    /** (Re)creates the convolver for block size `n` (0 leaves it unprepared, passing silence);
        any loaded kernel is gone. Returns false, unprepared, when memory or the FFT plan cannot
        be had. [message thread] Allocates and takes the FFT planner lock. */
    bool setup (uint32_t n, bool centred);

    /** Installs a kernel of `length` taps (taps beyond the block size are dropped); 0 removes it
        and passes the signal through. Ignored while unprepared. [audio thread] No allocation. */
    void loadKernel (const double* taps, uint32_t length) noexcept;

    /** Forgets the signal in flight, as if only silence had come in; the kernel stays.
        [audio thread] No allocation. */
    void clear() noexcept;

    /** N, the block size; 0 when unprepared. [any thread] */
    uint32_t getBlockSize() const noexcept { return blockSize; }

    /** True when a kernel shorter than N sits in the middle of the block. [any thread] */
    bool isCentred() const noexcept { return centred; }

    /** True once the transforms run measured plans (see RealFft). [any thread] */
    bool hasMeasuredPlans() const noexcept { return fft.hasMeasuredPlans(); }

    /** True while no kernel is loaded. [any thread] */
    bool isPassThrough() const noexcept { return passThrough; }

protected:
    /** Pushes one frame (its channels side by side) and writes one. [audio thread] No allocation. */
    void processFrame (const double* in, double* out) noexcept
    {
        if (blockSize == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                out[c] = 0.0;
            return;
        }

        // Each channel's 2N points follow the other's.
        const size_t points = 2 * (size_t) blockSize;
        double* pending = input.data() + writePos;
        const double* older = olderTail + writePos;
        const double* newer = newerHead + writePos;

        for (int c = 0; c < numChannels; ++c)
        {
            pending[(size_t) c * points] = in[c];
            out[c] = older[(size_t) c * points] + newer[(size_t) c * points];
        }

        if (++writePos == blockSize)
            finishBlock();
    }

private:
    // The block is complete: its convolution goes into the older output buffer, whose second
    // half has just been read out, and the two buffers swap roles.
    void finishBlock() noexcept;

    uint32_t blockSize = 0;
    bool centred = false;
    bool passThrough = true;
    uint32_t writePos = 0;
    int olderIndex = 0, newerIndex = 1;
    // The second half of the older output buffer and the first half of the newer one, kept
    // beside the indices so that a frame reads them without looking the buffers up.
    const double* olderTail = nullptr;
    const double* newerHead = nullptr;
    void pointAtOutputs() noexcept;
    AlignedBuffer<double> input; // 2N points per channel; the second half of each stays zero
    AlignedBuffer<double> output[2]; // 2N points per channel each: the two latest block results
    // Per bin k of the kernel spectrum, scaled by 1/(2N): (re, re, -im, im), the factors of a
    // complex product done on (re, im) and (im, re).
    AlignedBuffer<double> kernelFactors;
    AlignedBuffer<std::complex<double>> spectrum; // N + 1 bins per channel: work space
    AlignedBuffer<double> kernelBlock; // 2N points per channel: the kernel as loadKernel() places it
    RealFft fft; // 2N points per channel
};

/** The mono convolver: one sample in, one sample out. */
class FftConvolver : public FftConvolverCore<1>
{
public:
    /** Pushes one sample and returns one. [audio thread] No allocation. */
    double processSample (double x) noexcept
    {
        double y;
        processFrame (&x, &y);
        return y;
    }
};

/** The stereo convolver: both channels share the kernel and are transformed in one pass. */
class StereoFftConvolver : public FftConvolverCore<2>
{
public:
    /** Pushes one stereo pair and returns one, left at index 0 and right at 1.
        [audio thread] No allocation. */
    StereoFrame processSample (double left, double right) noexcept
    {
        const double in[2] = { left, right };
        StereoFrame out;
        processFrame (in, out.data());
        return out;
    }
};

extern template class FftConvolverCore<1>;
extern template class FftConvolverCore<2>;
