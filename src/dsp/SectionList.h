#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

/** Gives a list of filter sections `n` entries (a negative count gives none), appending new
    sections or dropping the tail, and sets `count` to n. Every section at or beyond the old
    `count` starts from zero state; the others keep theirs unless the list had to move to new
    storage (a section copy starts from zero state). [message thread, or audio thread between
    blocks] May allocate. */
template <typename Section>
void resizeSectionList (std::vector<Section>& sections, int32_t& count, int32_t n)
{
    n = std::max<int32_t> (0, n);
    const auto oldCount = (size_t) std::max<int32_t> (0, count);
    sections.resize ((size_t) n);

    for (size_t i = oldCount; i < sections.size(); ++i)
        sections[i].reset();

    count = n;
}
