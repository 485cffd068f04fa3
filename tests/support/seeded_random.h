// Reproducible inputs for randomized tests. Only the engine's raw output is
// used (the standard distributions differ between libraries), so a seed
// names the same inputs with every compiler, and a failure report that
// gives the seed and the iteration gives the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace test_support {

class seeded_random {
public:
    explicit seeded_random(std::uint32_t seed) : engine(seed) {}

    std::uint32_t next() { return static_cast<std::uint32_t>(engine()); }
    std::uint64_t next64()
    {
        const std::uint64_t high = next();
        return (high << 32) | next();
    }
    // [0, n), for n > 0.
    std::uint32_t below(std::uint32_t n)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(next()) * n) >> 32);
    }
    bool one_in(std::uint32_t n) { return below(n) == 0; }
    // [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(next64() >> 11) * (1.0 / 9007199254740992.0); }
    // [low, high), without forming high - low (which overflows for extreme bounds).
    double between(double low, double high)
    {
        const double u = unit();
        return low * (1.0 - u) + high * u;
    }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(static_cast<std::uint32_t>(N))];
    }

private:
    std::mt19937 engine;
};

} // namespace test_support
