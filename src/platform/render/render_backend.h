#pragma once
// Private to the .cpp files of platform/render and platform/widgets: the SDL renderer behind the textures.
// Only forward declarations here; SDL itself is included by the .cpp files.
#include "platform/render/texture.h"

struct SDL_Rect;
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

// The software renderer's scaled copy of a texture (or of its part `source`, null for all of it) onto
// `destination`, with the texture's tint, alpha and blend mode, made as SDL makes it but without the
// temporary surfaces SDL makes for each such copy. False, having drawn nothing, when the renderer is not
// the software one or the copy cannot be made so: the caller then copies with SDL_RenderCopy.
bool CopyScaled(TextureHandle handle, const SDL_Rect* source, const SDL_Rect& destination);

// The scene picture of this frame (Blit's "no source").
void SetSceneTexture(TextureHandle handle);
TextureHandle SceneTexture();

// Converts straight-alpha RGBA bytes to the renderer's 32-bit ARGB pixels, and back.
void RgbaToArgb(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t pixels);
void ArgbToRgba(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t pixels);

}  // namespace juggle::render_backend
