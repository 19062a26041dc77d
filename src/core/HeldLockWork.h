#pragma once

/** What a thread does while it holds a lock that the audio thread takes, for tests to see.

    The threads that change an instance (a quality change, a preparation, a command, a state
    restore) mark the stretch in which they hold the callback lock with a Section. The work
    whose cost grows with the rate, the quality mode, the groove ring or a side's length (a
    reset, a fill, a resize, a filter design, the pitch computer's seeding, a copy of recorded
    slots) reports itself with note() where it is done. A note made inside a Section reaches
    the observer a test sets. While none listens, notes and Sections cost one atomic read and
    touch no thread-local storage, so the seam costs a host nothing. The Section also
    tells the observer where it begins and ends, so that a test can count the allocations of
    the thread in between.
*/
namespace HeldLockWork
{
enum class Kind
{
    reset,
    fill,
    resize,
    design,
    seed,
    copy
};

/** The name of `kind` ("reset", "fill", ...). */
const char* nameOf (Kind kind) noexcept;

/** Hears what threads do inside their Sections. Its calls come on those threads. */
struct Observer
{
    virtual ~Observer() = default;
    /** The calling thread took a lock the audio thread takes (the outermost Section). */
    virtual void entered() {}
    /** The calling thread did `kind` of work (`what` names it) inside a Section. */
    virtual void noted (Kind kind, const char* what) = 0;
    /** The calling thread leaves its outermost Section. */
    virtual void left() {}
};

/** Sets the observer (nullptr for none). [the test's thread, while no Section runs] */
void setObserver (Observer* observer) noexcept;

/** Reports work of `kind`; heard only inside a Section while an observer listens.
    [any thread] Never allocates. */
void note (Kind kind, const char* what) noexcept;

/** Marks its lifetime on the calling thread as holding a lock the audio thread takes.
    Sections nest; the observer hears the outermost one begin and end. [any thread] */
class Section
{
public:
    Section() noexcept;
    ~Section();

    Section (const Section&) = delete;
    Section& operator= (const Section&) = delete;

private:
    bool counted = false; // an observer listened when the Section began, and the thread is marked
};
} // namespace HeldLockWork
