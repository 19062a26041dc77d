#pragma once

#include <cstdint>

/** The hash by which embedded resources are found: h = h * 31 + c over the name's bytes up to
    its terminating zero, each byte taken as a signed 8-bit value, wrapping in 32 bits.
    [any thread] Never allocates; a null name gives 0.
*/
std::int32_t hashEmbeddedResourceName (const char* name) noexcept;

/** Finds a resource compiled into the plug-in by its name (the file name with '.' as '_', such
    as "help_json").

    Returns the first byte of the resource and sets size to its byte count; every resource is
    followed by a zero byte that size does not count, so a text can be read as a
    zero-terminated UTF-8 string. Only the hashes of the names are compared, so another name
    with the same hash finds the same resource. A null, empty or unknown name returns null and
    sets size to 0.
    [any thread] Never allocates.
*/
const char* findEmbeddedResource (const char* name, int& size) noexcept;
