// The controls show the volume as a linear level.
#pragma once

// 0 at -100 dB and below (minus infinity included), else 10^(dB / 20):
// 0 dB gives 1, -6 dB about 0.501.
float linear_volume(double decibels);
