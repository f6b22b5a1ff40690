#pragma once
// Private to the .cpp files of platform/render and platform/widgets: the SDL renderer behind the textures.
// Only forward declarations here; SDL itself is included by the .cpp files.
#include "platform/render/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace juggle::render_backend {

// The renderer textures are uploaded to. Setting another (or nullptr) first releases every renderer copy of
// the textures (memory pixels are kept and uploaded again when next drawn; render textures start empty).
void SetRenderer(SDL_Renderer* renderer);
SDL_Renderer* Renderer();

// The renderer texture of a handle, uploaded if its pixels changed; nullptr without a renderer or for an
// invalid handle. Render textures are created on first use.
SDL_Texture* Native(TextureHandle handle);

// The scene picture of this frame (Blit's "no source").
void SetSceneTexture(TextureHandle handle);
TextureHandle SceneTexture();

// Converts straight-alpha RGBA bytes to the renderer's 32-bit ARGB pixels, and back.
void RgbaToArgb(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t pixels);
void ArgbToRgba(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t pixels);

}  // namespace juggle::render_backend
