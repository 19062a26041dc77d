#pragma once

#include "core/RelaxedAtomic.h"
#include "framework/parameters/DistanceUnits.h"

/** The second base of the distance parameters: a metric value that may be shown in the
    imperial unit of its kind. Lets the processor and the editor switch every distance
    parameter of a list without knowing its concrete class. */
class BaseDistanceParameter
{
public:
    explicit BaseDistanceParameter (DistanceUnitKind kind) noexcept
        : unitKind (kind)
    {
    }
    virtual ~BaseDistanceParameter() = default;

    /** Switches between metric and imperial display; sets every change bit but the host's when
        that changes the processing value (the display rounding differs; the normalised position
        the host sees stays). [any thread] Never allocates. */
    virtual void setImperial (bool imperial) = 0;

    /** True while values are shown in the imperial unit. [any thread] */
    bool isImperial() const noexcept { return imperialDisplay; }
    /** The unit kind, fixed at construction. [any thread] */
    DistanceUnitKind getUnitKind() const noexcept { return unitKind; }

protected:
    RelaxedAtomic<bool> imperialDisplay { false };
    const DistanceUnitKind unitKind;
};
