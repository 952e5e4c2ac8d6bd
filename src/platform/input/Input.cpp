/*
 * Turns the devices held down in a frame into touches with stable ids and phases, then decides
 * which of them the game may read. TouchTracker compares each update with the one before, so it
 * has to run once per frame for the phases to be right. Input keeps the full list beside a
 * filtered one, rebuilt whenever the touches or the block change.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <set>

namespace tw {

std::vector<Touch> TouchTracker::Update(const PointerSources& sources, Vec2 centre) {
    std::vector<std::pair<int, Vec2>> held;
    // Fingers keep the order they came down in.
    std::vector<std::pair<int, Vec2>> fingers;
    std::set<long long> seen;
    for (auto& [device, position] : sources.fingers) {
        seen.insert(device);
        auto it = fingerIds_.find(device);
        // A new finger takes the next id, and ids are not reused: a finger that lifts and returns
        // gets a higher one.
        if (it == fingerIds_.end()) it = fingerIds_.emplace(device, nextFingerId_++).first;
        fingers.emplace_back(it->second, position);
    }
    std::erase_if(fingerIds_, [&](auto& entry) { return !seen.count(entry.first); });
    // The map visits fingers by device id, not by arrival. If device 900 came down first (id 0)
    // and device 5 later (id 1), sorting puts 900 back in front.
    std::sort(fingers.begin(), fingers.end(), [&](auto& a, auto& b) {
        // Ids grow with every new finger.
        return a.first < b.first;
    });
    held.insert(held.end(), fingers.begin(), fingers.end());
    if (sources.mouseHeld) held.emplace_back(kMouseId, sources.mousePosition);
    if (sources.spaceHeld) held.emplace_back(kSpaceId, centre);
    if (sources.controllerAHeld) held.emplace_back(kControllerId, centre);

    std::vector<Touch> touches;
    std::map<int, Vec2> now;
    for (auto& [id, position] : held) {
        Touch t;
        t.fingerId = id;
        t.position = position;
        auto prev = previous_.find(id);
        t.phase = prev == previous_.end()    ? TouchPhase::Began
                  : prev->second == position ? TouchPhase::Stationary
                                             : TouchPhase::Moved;
        touches.push_back(t);
        now[id] = position;
    }
    // Sources no longer held drop out here, so pressing the mouse again reads as Began although
    // its id is fixed.
    previous_ = std::move(now);
    return touches;
}

namespace {

bool Holds(const std::vector<Touch>& touches, int id) {
    return std::any_of(touches.begin(), touches.end(),
                       [id](const Touch& t) { return t.fingerId == id; });
}

}  // namespace

void Input::SetTouches(std::vector<Touch> touches) {
    touches_ = std::move(touches);
    // A finger lifted since is free again: its id may come back as a new touch.
    if (!hidden_.empty()) std::erase_if(hidden_, [&](int id) { return !Holds(touches_, id); });
    Filter();
}

void Input::SetTouchesBlocked(bool blocked) {
    blocked_ = blocked;
    Filter();
}

// Under a block, every current touch joins hidden_ and the visible list stays empty. Once the
// block ends, only ids outside hidden_ show, so a finger still down waits until SetTouches finds
// it gone.
void Input::Filter() {
    visible_.clear();
    for (const Touch& t : touches_) {
        bool hidden = std::find(hidden_.begin(), hidden_.end(), t.fingerId) != hidden_.end();
        if (blocked_ && !hidden) hidden_.push_back(t.fingerId);
        if (!blocked_ && !hidden) visible_.push_back(t);
    }
}

}  // namespace tw
