/*
 * Convolves a stream with one kernel by overlap-add, a block of N frames at a time. Incoming
 * frames collect in the input buffer while the sum of two earlier results is read out: the second
 * half of the older and the first half of the newer. When a block is full it is transformed,
 * multiplied by the prepared kernel factors and transformed back, and the result buffers swap
 * roles. setup() must succeed before a kernel can be loaded.
 */
#include "dsp/FftConvolver.h"

#include "dsp/VectorOps.h"

#include <algorithm>
#include <emmintrin.h>

uint32_t chooseBlockSize (uint32_t length) noexcept
{
    if (length == 0)
        return 1;

    // Counts the significant bits: 5 has 3 and gives 8, while 16 has 5 and gives 32, strictly
    // above the length.
    int bits = 0;
    while (bits < 32 && (uint64_t) length >> bits != 0)
        ++bits;

    const uint64_t powerAbove = (uint64_t) 1 << bits; // the power of two above `length`

    if (length < 32)
        return (uint32_t) powerAbove;

    // The smallest 2^a·3^b·5^c >= length with a >= 5: FFT sizes of 2N with only these factors
    // transform fast, and a multiple of 32 keeps the blocks friendly to vector code.
    uint64_t best = powerAbove;

    // For 150 the search starts at 256 and settles on 32·5 = 160. Each hit lowers best and so
    // tightens the inner loops; an exact hit ends the outer one, as when 32 returns 32.
    for (uint64_t twos = 32; twos < powerAbove && best != length; twos *= 2)
        for (uint64_t threes = twos; threes < best; threes *= 3)
            for (uint64_t fives = threes; fives < best; fives *= 5)
                if (fives >= length)
                    best = fives;

    return best > 0xffffffffu ? 0 : (uint32_t) best;
}

template <int numChannels>
bool FftConvolverCore<numChannels>::setup (uint32_t n, bool isCentred)
{
    // blockSize stays 0 until everything below has succeeded; processFrame() tests it before it
    // uses any buffer or pointer.
    blockSize = 0;
    writePos = 0;
    olderIndex = 0;
    newerIndex = 1;
    passThrough = true;
    centred = isCentred;

    const size_t frames = 2 * (size_t) n * numChannels;
    const size_t bins = ((size_t) n + 1) * numChannels;
    // The upper limit keeps 2·n within 2^27, so the cast to int cannot overflow.
    const bool prepared = n > 0 && n <= (1u << 26)
                          && input.allocate (frames) && output[0].allocate (frames) && output[1].allocate (frames)
                          && kernelBlock.allocate (frames) && kernelFactors.allocate (4 * ((size_t) n + 1))
                          && spectrum.allocate (bins) && fft.prepare (2 * (int) n, numChannels);

    if (! prepared)
    {
        for (auto* buffer : { &input, &output[0], &output[1], &kernelBlock })
            buffer->release();

        kernelFactors.release();
        spectrum.release();
        fft.release();
        // Size 0 also comes through here and counts as success.
        return n == 0;
    }

    blockSize = n;
    pointAtOutputs();
    return true;
}

template <int numChannels>
void FftConvolverCore<numChannels>::pointAtOutputs() noexcept
{
    // These point into the first channel; processFrame() adds the channel offset. They must be set
    // again whenever the indices or buffers change.
    olderTail = output[olderIndex].data() + blockSize;
    newerHead = output[newerIndex].data();
}

template <int numChannels>
void FftConvolverCore<numChannels>::loadKernel (const double* taps, uint32_t length) noexcept
{
    if (length == 0 || blockSize == 0)
    {
        passThrough = true;
        return;
    }

    const uint32_t n = blockSize;
    const uint32_t used = std::min (n, length);
    // With N = 96 and 90 taps the centred offset is 3; an odd remainder rounds down. Kernel and
    // input each stay within N of the 2N points, so their convolution does not wrap round.
    const uint32_t offset = centred ? (n - used) / 2 : 0;

    // The kernel goes into the first channel only; its spectrum serves every channel.
    VectorOps::clear (kernelBlock.data(), kernelBlock.size());
    for (uint32_t k = 0; k < used; ++k)
        kernelBlock[offset + k] = taps[k];

    fft.forward (kernelBlock.data(), spectrum.data());

    // Scaled by 1/(2N) here once, because the inverse transform is unnormalised.
    const double scale = 1.0 / (2.0 * n);
    for (size_t k = 0; k <= n; ++k)
    {
        const double re = spectrum[k].real() * scale, im = spectrum[k].imag() * scale;
        kernelFactors[4 * k] = re;
        kernelFactors[4 * k + 1] = re;
        kernelFactors[4 * k + 2] = -im;
        kernelFactors[4 * k + 3] = im;
    }

    passThrough = false;
}

template <int numChannels>
void FftConvolverCore<numChannels>::clear() noexcept
{
    // Both results become silence, so the buffers can keep their current roles.
    for (auto* buffer : { &input, &output[0], &output[1] })
        VectorOps::clear (buffer->data(), buffer->size());
    writePos = 0;
}

template <int numChannels>
void FftConvolverCore<numChannels>::finishBlock() noexcept
{
    const size_t n = blockSize, points = 2 * n;
    double* result = output[olderIndex].data();

    if (passThrough)
    {
        // For N = 96 centred, the block is written as 48 zeros, 96 samples, 48 zeros; the samples
        // past the middle are read out as the tail one block later.
        const size_t d = centred ? n / 2 : 0;
        for (size_t c = 0; c < numChannels; ++c)
        {
            double* to = result + c * points;
            VectorOps::clear (to, d);
            VectorOps::copy (to + d, input.data() + c * points, n);
            VectorOps::clear (to + d + n, n - d);
        }
    }
    else
    {
        fft.forward (input.data(), spectrum.data());

        // bin · kernel = (re, im) · (kr, kr) + (im, re) · (-ki, ki), two bins' worth of
        // arithmetic per bin in one register.
        auto* bins = reinterpret_cast<double*> (spectrum.data());
        const double* factors = kernelFactors.data();
        for (size_t c = 0; c < numChannels; ++c, bins += 2 * (n + 1))
            for (size_t k = 0; k <= n; ++k)
            {
                // Bin (1, 2) times kernel (3, 4) gives (3, 6) + (-8, 4) = (-5, 10). These loads
                // and stores need 16-byte aligned addresses.
                const __m128d bin = _mm_load_pd (bins + 2 * k);
                const __m128d swapped = _mm_shuffle_pd (bin, bin, 1);
                _mm_store_pd (bins + 2 * k, _mm_add_pd (_mm_mul_pd (bin, _mm_load_pd (factors + 4 * k)),
                                                        _mm_mul_pd (swapped, _mm_load_pd (factors + 4 * k + 2))));
            }

        fft.inverse (spectrum.data(), result);
    }

    // The result just written becomes the newer one, and the former newer one still owes its
    // second half. The pointers follow only after the swap.
    std::swap (olderIndex, newerIndex);
    pointAtOutputs();
    writePos = 0;
}

template class FftConvolverCore<1>;
template class FftConvolverCore<2>;
