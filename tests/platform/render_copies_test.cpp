// Copies the renderer makes its own way because SDL's allocates at every call: render textures of the GL
// renderer are read back straight from GL (the rows, their order and the channels come back as SDL reads
// them; needs a GL renderer: SDL's offscreen video driver gives one where EGL and a software GL driver are
// installed, elsewhere it is skipped), and the software renderer's scaled copies draw what SDL's draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/render_backend.h"
#include "platform/render/texture.h"

namespace juggle {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

TEST(GlReadBack, ARenderTextureReadsBackAsSdlReadsIt) {
  // The GL driver (Mesa) leaves allocations behind when it is unloaded, which the leak checker reports as
  // the test's own.
  if (kLeakChecked) GTEST_SKIP() << "the GL driver's own leaks would fail a leak-checked run";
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

TEST(SoftwareScaledCopy, DrawsWhatSdlsOwnScaledCopyDraws) {
  constexpr int w = 13, h = 7, screenW = 64, screenH = 48;
  std::vector<std::uint8_t> pattern(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &pattern[(y * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 19);
      p[1] = static_cast<std::uint8_t>(y * 36);
      p[2] = static_cast<std::uint8_t>(200 - x * 7 - y * 5);
      p[3] = static_cast<std::uint8_t>(255 - x * 9);  // partly transparent: the blending shows
    }
  SDL_Renderer* before = render_backend::Renderer();
  const TextureHandle image = Textures::FromPixels(pattern.data(), w, h);
  struct Case {
    const char* what;
    Rect px;
    Rect texels;
    Color color;
  };
  const Case cases[] = {
      {"grown", {5, 3, 40, 23}, {}, Color::White()},
      {"shrunk, tinted", {30, 20, 6, 4}, {}, Color{0.8f, 0.4f, 0.2f, 1.f}},
      {"faded", {2, 2, 50, 30}, {}, Color{1.f, 1.f, 1.f, 0.6f}},
      {"tinted and faded, part of the texture", {10, 5, 33, 40}, {3, 1, 7, 5}, Color{0.3f, 0.9f, 0.5f, 0.4f}},
      {"partly off the screen", {-9, 30, 40, 23}, {}, Color{1.f, 0.5f, 1.f, 0.8f}},
  };
  for (const Case& c : cases) {
    SDL_Surface* drawn[2] = {};
    for (int way = 0; way < 2; ++way) {
      drawn[way] = SDL_CreateRGBSurfaceWithFormat(0, screenW, screenH, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(drawn[way]);
      ASSERT_NE(renderer, nullptr) << SDL_GetError();
      render_backend::SetRenderer(renderer);
      SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
      SDL_RenderClear(renderer);
      if (way == 0) {
        ScreenMapping mapping;
        mapping.screenWidth = screenW;
        mapping.screenHeight = screenH;
        Canvas canvas(mapping);
        canvas.DrawScreenQuad(c.px, image, c.texels, c.color, 0, false, false);
      } else {
        // SDL's own scaled copy of the same quad.
        SDL_Texture* tex = render_backend::Native(image);
        auto ch = [](float v) { return static_cast<Uint8>(v * 255.f + 0.5f); };
        SDL_SetTextureColorMod(tex, ch(c.color.r), ch(c.color.g), ch(c.color.b));
        SDL_SetTextureAlphaMod(tex, ch(c.color.a));
        const SDL_Rect dst{static_cast<int>(c.px.x), static_cast<int>(c.px.y), static_cast<int>(c.px.width),
                           static_cast<int>(c.px.height)};
        const SDL_Rect src{static_cast<int>(c.texels.x), static_cast<int>(c.texels.y),
                           static_cast<int>(c.texels.width), static_cast<int>(c.texels.height)};
        SDL_RenderCopy(renderer, tex, c.texels.width > 0 ? &src : nullptr, &dst);
      }
      SDL_RenderFlush(renderer);
      render_backend::SetRenderer(nullptr);
      SDL_DestroyRenderer(renderer);
    }
    int differ = 0;
    for (int y = 0; y < screenH; ++y)
      differ += std::memcmp(static_cast<const std::uint8_t*>(drawn[0]->pixels) + y * drawn[0]->pitch,
                            static_cast<const std::uint8_t*>(drawn[1]->pixels) + y * drawn[1]->pitch,
                            screenW * 4) != 0;
    EXPECT_EQ(differ, 0) << c.what << ": rows that differ";
    SDL_FreeSurface(drawn[0]);
    SDL_FreeSurface(drawn[1]);
  }
  Textures::Destroy(image);
  render_backend::SetRenderer(before);
}

}  // namespace
}  // namespace juggle
