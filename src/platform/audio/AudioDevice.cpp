/*
 * Routes the audio fallback to one shared silent device.
 */
#include "platform/audio/AudioDevice.h"

#include <atomic>

namespace tw {

NullAudioDevice& NullAudioDevice::Silent() {
    // Constructed on the first call, then reused.
    static NullAudioDevice device;
    return device;
}

AudioDevice& AudioDevice::Fallback() {
    return NullAudioDevice::Silent();
}

}  // namespace tw
