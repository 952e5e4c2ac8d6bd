#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// For tests: SDL's controller subsystem without a window, and controllers made by SDL's
// virtual joystick driver that remember the motor settings they were given.
class VirtualControllers {
public:
    struct Motors {
        uint16_t low = 0;
        uint16_t high = 0;
        bool operator==(const Motors&) const = default;
    };

    VirtualControllers();   // starts the subsystem; ok() tells whether it came up
    ~VirtualControllers();  // closes and unplugs what it made, then stops the subsystem
    VirtualControllers(const VirtualControllers&) = delete;
    VirtualControllers& operator=(const VirtualControllers&) = delete;

    bool ok() const { return started_; }
    const std::string& error() const { return error_; }
    // Joysticks SDL sees, real ones included.
    int Connected() const;

    // Plugs a controller in and, with `open`, opens it as the window does when one arrives.
    // Returns its number for Rumbles(), or -1 (see error()).
    int Add(bool canRumble, bool open);
    // The settings SDL passed to the motors, in order. SDL leaves out a setting equal to the
    // one before it, and stopping is a setting of {0, 0}.
    const std::vector<Motors>& Rumbles(int controller) const;

private:
    struct Pad;
    bool started_ = false;
    std::string error_;
    std::vector<std::unique_ptr<Pad>> pads_;
};

}  // namespace tw
