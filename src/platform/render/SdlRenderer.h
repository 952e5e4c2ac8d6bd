#pragma once

#include <memory>

#include "platform/engine/Engine.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace tw {

struct FontFiles;

// Draws one engine's frame with an SDL renderer: the sky, world shapes, lines and texts in
// sorting order through the main camera, the interface, then the overlay; all fitted to the
// renderer's whole output by the screen's viewport. Texts are rendered once and cached while they
// stay the same.
class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, const FontFiles& fonts);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // False (after an error line) when the fonts cannot be opened.
    bool ok() const;
    void Draw(Engine& engine);
    // On the software renderer, small interface boxes and turning sprites are painted once
    // into pictures and copied; off, every shape is drawn as triangles each frame (to compare).
    void SetPictures(bool on);
    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws into, so
    // that copies may go to it straight (a window's renderer finds its window's own).
    void SetSurface(SDL_Surface* surface);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw
