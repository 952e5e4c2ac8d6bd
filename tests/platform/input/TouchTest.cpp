#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace tw {
namespace {

TEST(TouchTrackerTest, EverySourceIsOneTouchAndKeepsItsIdWhileHeld) {
    TouchTracker tracker;
    const Vec2 centre{640, 360};
    PointerSources s;
    EXPECT_TRUE(tracker.Update(s, centre).empty());

    s.mouseHeld = true;
    s.mousePosition = {100, 200};
    auto t = tracker.Update(s, centre);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].position, Vec2(100, 200));
    EXPECT_EQ(t[0].phase, TouchPhase::Began);

    // Space and the controller's A press at the centre; fingers come first, in the order
    // they landed, and keep their ids.
    s.spaceHeld = true;
    s.controllerAHeld = true;
    s.fingers[77] = {10, 10};
    t = tracker.Update(s, centre);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].position, Vec2(10, 10));
    EXPECT_EQ(t[1].fingerId, TouchTracker::kMouseId);
    EXPECT_EQ(t[1].phase, TouchPhase::Stationary);
    EXPECT_EQ(t[2].position, centre);
    EXPECT_EQ(t[3].position, centre);
    int first = t[0].fingerId;

    s.fingers[12] = {20, 20};  // a lower device id, landed later
    s.fingers[77] = {11, 10};
    t = tracker.Update(s, centre);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, first);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_EQ(t[1].position, Vec2(20, 20));
    EXPECT_EQ(t[1].phase, TouchPhase::Began);

    s = {};
    EXPECT_TRUE(tracker.Update(s, centre).empty());
    // Pressed again: a new touch.
    s.spaceHeld = true;
    EXPECT_EQ(tracker.Update(s, centre)[0].phase, TouchPhase::Began);
}

}  // namespace
}  // namespace tw
