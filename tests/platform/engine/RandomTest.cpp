/*
 * Draws from Random with fixed seeds, so a failure repeats, and checks range limits and replay of
 * sequences.
 */
#include <gtest/gtest.h>

#include "platform/engine/Random.h"

namespace tw {
namespace {

TEST(RandomTest, RangesKeepTheirBounds) {
    Random r(7);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the upper end is excluded
        float f = r.Range(1.0f, 1.2f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 1.2f);
        float u = r.Value();
        sawMin = sawMin || u < 1e-4f;
        sawMax = sawMax || u > 1 - 1e-4f;
        ASSERT_LE(r.InsideUnitCircle().SqrLength(), 1.0f);
        Vec3 s = r.InsideUnitSphere();
        ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
    }
    // With evenly spread values, 20000 draws should land about twice in each outer 0.0001 of the
    // interval.
    EXPECT_TRUE(sawMin && sawMax);
    // An empty or reversed range returns its lower argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedReplaysTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs = differs || x != c.NextU64();
    }
    EXPECT_TRUE(differs);
    // Pinned, so that a change of the generator (and of every replay) is noticed.
    Random pinned(1);
    EXPECT_EQ(pinned.NextU64(), 12966619160104079557ULL);
    // Depends on the NextU64 call before it, which has already advanced the generator; swapping
    // the two changes both values.
    EXPECT_EQ(pinned.Range(0, 1000000), 540522);
}

}  // namespace
}  // namespace tw
