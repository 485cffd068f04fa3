// The order in which Shuffle plays a playlist: every entry once per round,
// in a random order, before any entry repeats. The entry playing when the
// shuffle starts opens the first round; a new round never starts with the
// entry the last one ended on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

class shuffle_order {
public:
    explicit shuffle_order(std::uint32_t seed = std::random_device{}()) : random(seed) {}

    // The entry to play after `current` in a list of `count` entries.
    std::size_t next(std::size_t count, std::size_t current);
    // Steps back through the entries already played this round; at the
    // round's start the previous entry is chosen like a next one.
    std::size_t previous(std::size_t count, std::size_t current);

private:
    void new_round(std::size_t count, std::size_t avoid);
    void start_with(std::size_t count, std::size_t current);

    std::mt19937 random;
    std::vector<std::size_t> round;  // this round's order
    std::size_t played = 0;          // entries of `round` already played
};
