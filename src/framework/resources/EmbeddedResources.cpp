#include "framework/resources/EmbeddedResources.h"

#include "BinaryData.h"

std::int32_t hashEmbeddedResourceName (const char* name) noexcept
{
    std::uint32_t hash = 0;

    if (name != nullptr)
        for (auto* c = name; *c != 0; ++c)
            hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int8_t> (*c));

    return static_cast<std::int32_t> (hash);
}

const char* findEmbeddedResource (const char* name, int& size) noexcept
{
    size = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    // The set is small and asked by name only for help and credits texts, so a scan over the
    // generated name list is cheap enough and keeps the lookup free of any table to maintain.
    const auto hash = hashEmbeddedResourceName (name);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* resourceName = BinaryData::namedResourceList[i];

        if (hashEmbeddedResourceName (resourceName) == hash)
            return BinaryData::getNamedResource (resourceName, size);
    }

    return nullptr;
}
