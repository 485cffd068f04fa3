/*
 * Checks the order in which shuffle_order hands out playlist indices. Each call gets the entry
 * count and the current index, and the tests feed the result back in as the next current index, as
 * a player moving through its list would.
 */
#include "player/shuffle_order.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(shuffle_order, each_round_plays_every_entry_once)
{
    // Many seeds, because a single one could keep the rules by chance.
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        shuffle_order order(seed);
        const std::size_t count = 5;
        std::size_t current = 2;
        // The first round opens with the entry playing when shuffling starts.
        std::set<std::size_t> first_round = {current};
        for (int i = 0; i < 4; ++i) first_round.insert(current = order.next(count, current));
        EXPECT_EQ(count, first_round.size()) << seed;
        for (int round = 0; round < 3; ++round) {
            std::set<std::size_t> seen;
            for (std::size_t i = 0; i < count; ++i) {
                // The check against current also covers the step between rounds: a new round must
                // not open with the entry that closed the last.
                const std::size_t chosen = order.next(count, current);
                EXPECT_NE(current, chosen) << "seed " << seed << " round " << round;
                EXPECT_LT(chosen, count);
                seen.insert(current = chosen);
            }
            EXPECT_EQ(count, seen.size()) << "seed " << seed << " round " << round;
        }
    }
}

TEST(shuffle_order, previous_walks_back_through_the_round)
{
    shuffle_order order(7);
    std::size_t a = 0;
    std::size_t b = order.next(4, a);
    std::size_t c = order.next(4, b);
    EXPECT_EQ(b, order.previous(4, c));
    EXPECT_EQ(a, order.previous(4, b));
    // At the start of the round there is nothing to go back to: a new choice, not a repeat.
    EXPECT_NE(a, order.previous(4, a));
}

TEST(shuffle_order, one_entry_or_none)
{
    shuffle_order order(3);
    EXPECT_EQ(0u, order.next(1, 0));
    EXPECT_EQ(0u, order.previous(1, 0));
    // With no entries the result is still 0, which is not a valid index, so a caller has to check
    // for an empty list.
    EXPECT_EQ(0u, order.next(0, 0));
}

TEST(shuffle_order, two_entries_alternate)
{
    shuffle_order order(11);
    std::size_t current = 0;
    for (int i = 0; i < 20; ++i) {
        std::size_t chosen = order.next(2, current);
        EXPECT_NE(current, chosen);
        current = chosen;
    }
}

} // namespace
