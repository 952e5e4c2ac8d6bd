/*
 * Checks the player's vibration setting, then passes requests on to a device pointer fixed at
 * construction. The static calls read the setting on each request and before they touch the shared
 * instance, so with vibration off they create nothing; the instance methods do not look at the
 * setting.
 */
#include "services/Vibrator.h"

#include <memory>

#include "platform/device/VibrationDevice.h"
#include "services/PlayerSettings.h"

namespace tw {

namespace {
std::unique_ptr<Vibrator> singleton;
}  // namespace

Vibrator& Vibrator::Instance() {
    if (!singleton)
        singleton = std::make_unique<Vibrator>(
            VibrationDevice::Installed() ? &VibrationDevice::Current() : nullptr);
    return *singleton;
}

void Vibrator::ResetInstanceForTesting() {
    singleton.reset();
}

void Vibrator::MakeVibrationLight() {
    if (PlayerSettings::VibrationOn()) Instance().VibrateLight();
}

void Vibrator::MakeVibrationHard() {
    if (PlayerSettings::VibrationOn()) Instance().VibrateHard();
}

Vibrator::Vibrator(VibrationDevice* device) : sysService(device) {}

void Vibrator::VibrateLight() {
    Vibrate(LIGHT_MILLISECONDS);
}

void Vibrator::VibrateHard() {
    Vibrate(HARD_MILLISECONDS);
}

void Vibrator::Vibrate(int64_t milliseconds) {
    if (sysService) sysService->Vibrate(milliseconds);
}

void Vibrator::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    if (sysService) sysService->Vibrate(pattern, repeat);
}

void Vibrator::Cancel() {
    if (sysService) sysService->Cancel();
}

bool Vibrator::HasVibrator() {
    // The null test comes first, so without a device the answer is false and nothing is
    // dereferenced.
    return sysService && sysService->HasVibrator();
}

}  // namespace tw
