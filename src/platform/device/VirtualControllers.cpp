#include "platform/device/VirtualControllers.h"

#include <SDL.h>

namespace tw {

struct VirtualControllers::Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* opened = nullptr;
    std::vector<Motors> rumbles;
};

namespace {

int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<std::vector<VirtualControllers::Motors>*>(userdata)->push_back({low, high});
    return 0;
}

}  // namespace

VirtualControllers::VirtualControllers() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) error_ = SDL_GetError();
}

VirtualControllers::~VirtualControllers() {
    // Closing a rumbling controller stops it, which still reaches its pad; unplugging them
    // keeps them from outliving their pads while another user holds the subsystem up.
    for (auto& pad : pads_) {
        if (pad->opened) SDL_GameControllerClose(pad->opened);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (pad->id >= 0 && SDL_JoystickGetDeviceInstanceID(i) == pad->id)
                SDL_JoystickDetachVirtual(i);
    }
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int VirtualControllers::Connected() const {
    return started_ ? SDL_NumJoysticks() : 0;
}

int VirtualControllers::Add(bool canRumble, bool open) {
    if (!started_) return -1;
    // Kept even when SDL refuses it, so nothing SDL holds ever points at a freed pad.
    Pad& pad = *pads_.emplace_back(std::make_unique<Pad>());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Tumblewick test pad";
    desc.userdata = &pad.rumbles;
    if (canRumble) desc.Rumble = RecordRumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) pad.id = SDL_JoystickGetDeviceInstanceID(index);
    if (index < 0 || (open && !(pad.opened = SDL_GameControllerOpen(index)))) {
        error_ = SDL_GetError();
        return -1;
    }
    return static_cast<int>(pads_.size()) - 1;
}

const std::vector<VirtualControllers::Motors>& VirtualControllers::Rumbles(int controller) const {
    return pads_.at(static_cast<size_t>(controller))->rumbles;
}

}  // namespace tw
