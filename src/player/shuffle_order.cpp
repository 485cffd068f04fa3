/*
 * Keeps a random permutation of playlist indices and the number already used, so that round[played
 * - 1] is the entry last handed out. Both steps compare it with the caller's current entry; a
 * mismatch or a changed count makes next build a fresh round around that entry.
 */
#include "player/shuffle_order.h"

#include <algorithm>
#include <numeric>

// Needs a count of at least 2, since the swap takes a remainder by count - 1; next returns early
// for less.
void shuffle_order::new_round(std::size_t count, std::size_t avoid)
{
    round.resize(count);
    std::iota(round.begin(), round.end(), std::size_t(0));
    std::shuffle(round.begin(), round.end(), random);
    // Never the same entry twice in a row across the round boundary.
    if (round.front() == avoid) std::swap(round.front(), round[1 + random() % (count - 1)]);
    played = 0;
}

void shuffle_order::start_with(std::size_t count, std::size_t current)
{
    round.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (i != current) round.push_back(i);
    std::shuffle(round.begin(), round.end(), random);
    // The entry playing now opens the round as already played.
    round.insert(round.begin(), current);
    played = 1;
}

std::size_t shuffle_order::next(std::size_t count, std::size_t current)
{
    if (count <= 1) return 0;
    if (round.size() != count || played == 0 || round[played - 1] != current) start_with(count, current);
    if (played >= count) new_round(count, current);
    return round[played++];
}

std::size_t shuffle_order::previous(std::size_t count, std::size_t current)
{
    if (count <= 1) return 0;
    // With round {2, 0, 1}, played 2 and current 0, played drops to 1 and entry 2 is returned.
    if (round.size() == count && played >= 2 && round[played - 1] == current) {
        --played;
        return round[played - 1];
    }
    return next(count, current);
}
