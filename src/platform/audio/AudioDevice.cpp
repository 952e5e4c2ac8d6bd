/*
 * Keeps one process-wide audio device pointer; readers get a shared NullAudioDevice while it is
 * null, so they need no check.
 */
#include "platform/audio/AudioDevice.h"

#include <atomic>

namespace tw {

namespace {
std::atomic<AudioDevice*> gCurrent{nullptr};
}  // namespace

NullAudioDevice& NullAudioDevice::Silent() {
    static NullAudioDevice device;
    return device;
}

AudioDevice& AudioDevice::Current() {
    AudioDevice* device = gCurrent.load();
    return device ? *device : NullAudioDevice::Silent();
}

// Replaces the pointer without deleting the previous device; null brings the fallback back.
void AudioDevice::Install(AudioDevice* device) {
    gCurrent.store(device);
}

}  // namespace tw
