/*
 * Converts decibels to a linear amplitude factor.
 */
#include "render/volume_level.h"

#include <cmath>

float linear_volume(double decibels)
{
    // Negated so that NaN, which fails every comparison, also gives 0.
    if (!(decibels > -100.0)) return 0.0f;
    return static_cast<float>(std::pow(10.0, decibels / 20.0));
}
