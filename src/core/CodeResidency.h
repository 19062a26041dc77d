#pragma once

/** Maps the machine code and read-only data of the modules the audio path runs in (this
    library, FFTW, the maths and C++ runtime libraries) into the process before audio starts.

    The system maps a module's pages into a process only when a thread first reaches them: the
    first thread to run a rarely taken branch takes a page fault there, which on the audio thread
    is a wait for the kernel in the middle of a block. Reading every page of those segments ahead
    (MADV_POPULATE_READ where the system has it, a read per page otherwise) makes them present for
    every thread. Writable segments are left alone: reading would map them shared with the file
    and the first write would still fault.

    [any thread but the audio thread] Costs about a millisecond; does nothing where the system
    offers no way to find the segments. */
namespace CodeResidency
{
void makeAudioCodeResident() noexcept;
}
