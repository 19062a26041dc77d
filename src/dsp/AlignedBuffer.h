#pragma once

#include "dsp/AlignedMemory.h"

/** Zero-filled storage aligned to 64 bytes for FFT data and the buffers around it: every array
    that RealFft transforms is one of these, so that it has the alignment the plans were made
    for. `allocate` may allocate; element access never does. */
template <typename T>
using AlignedBuffer = AlignedArray<T, 64>;
