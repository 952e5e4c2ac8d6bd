/*
 * Supplies the level used as a fallback: its queries return null and its commands do nothing, so
 * callers need only a null check.
 */
#include "character/PlayedLevel.h"

namespace tw {

namespace {

class NoLevel final : public PlayedLevel {
public:
    BreakableCharacter* Character() const override { return nullptr; }
    const LevelDesignConfig* Design() const override { return nullptr; }
    const std::vector<TemplateRef>* CharacterTemplates() const override { return nullptr; }
    void RespawnCharacter() override {}
    void ReloadLevel() override {}
};

}  // namespace

PlayedLevel& PlayedLevel::Fallback() {
    // Built on the first call and shared by later ones, so the returned reference outlives the
    // call.
    static NoLevel none;
    return none;
}

}  // namespace tw
