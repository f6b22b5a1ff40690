// Render textures of the GL renderer are read back straight from GL (SDL's own read-back allocates at every
// call): the rows, their order and the channels come back as SDL reads them. Needs a GL renderer: SDL's
// offscreen video driver gives one where EGL and a software GL driver are installed; elsewhere it is skipped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/render_backend.h"
#include "platform/render/texture.h"

namespace juggle {
namespace {

TEST(GlReadBack, ARenderTextureReadsBackAsSdlReadsIt) {
  if (SDL_VideoInit("offscreen") != 0) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("read-back", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
             : nullptr;
  SDL_RendererInfo info{};
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_VideoQuit();
    GTEST_SKIP() << "no GL renderer here";
  }
  SDL_Renderer* before = render_backend::Renderer();
  render_backend::SetRenderer(renderer);
  {
    // An odd size and a different colour in every pixel: a flipped, shifted or swizzled read shows.
    constexpr int w = 13, h = 7;
    std::vector<std::uint8_t> pattern(w * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &pattern[(y * w + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 19);
        p[1] = static_cast<std::uint8_t>(y * 36);
        p[2] = static_cast<std::uint8_t>(200 - x * 7 - y * 5);
        p[3] = 255;
      }
    const TextureHandle image = Textures::FromPixels(pattern.data(), w, h);
    const TextureHandle target = Textures::CreateRenderTexture(w, h);
    const TextureHandle other = Textures::CreateRenderTexture(4, 4);
    ASSERT_TRUE(Textures::Blit(image, target));

    // Read while another target is set: that target is set again afterwards.
    SDL_Texture* drawingInto = render_backend::Native(other);
    SDL_SetRenderTarget(renderer, drawingInto);
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(Textures::GetPixelsRGBA8(target, read));
    EXPECT_EQ(SDL_GetRenderTarget(renderer), drawingInto);
    EXPECT_EQ(read, pattern);

    // The same bytes as SDL's own read-back.
    std::vector<std::uint32_t> argb(w * h);
    SDL_SetRenderTarget(renderer, render_backend::Native(target));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4), 0);
    SDL_SetRenderTarget(renderer, nullptr);
    std::vector<std::uint8_t> bySdl(w * h * 4);
    render_backend::ArgbToRgba(argb.data(), bySdl.data(), argb.size());
    EXPECT_EQ(read, bySdl);

    // Drawn again, read again: the second read sees the new picture.
    std::vector<std::uint8_t> white(w * h * 4, 255);
    const TextureHandle blank = Textures::FromPixels(white.data(), w, h);
    ASSERT_TRUE(Textures::Blit(blank, target));
    ASSERT_TRUE(Textures::GetPixelsRGBA8(target, read));
    EXPECT_EQ(read, white);
    for (TextureHandle t : {image, target, other, blank}) Textures::Destroy(t);
  }
  render_backend::SetRenderer(before);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_VideoQuit();
}

}  // namespace
}  // namespace juggle
