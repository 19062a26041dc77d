#pragma once

/** One analog second-order section H(s) = (b2·s² + b1·s + b0) / (a2·s² + a1·s + a0).

    Inside a design s is normalised to the design frequency; the analog description that a
    design leaves beside its digital sections uses s in rad/s. A first-order section has
    b2 = a2 = 0. A list of sections describes the product of its sections.
*/
struct AnalogSection
{
    double b2 = 0.0; ///< numerator coefficient of s²
    double b1 = 0.0; ///< numerator coefficient of s
    double b0 = 1.0; ///< numerator constant
    double a2 = 0.0; ///< denominator coefficient of s²
    double a1 = 0.0; ///< denominator coefficient of s
    double a0 = 1.0; ///< denominator constant
};
