#pragma once

#include <string>
#include <vector>

namespace testsupport
{
/** `texts` as the null-ended array of pointers that exec and posix_spawn take for arguments and
    environments; valid while `texts` lives unchanged. */
inline std::vector<char*> nullEndedPointers (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve (texts.size() + 1);
    for (auto& text : texts)
        pointers.push_back (text.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace testsupport
