/*
 * Holds textures in one process-wide list and hands out integer handles to them. Memory textures
 * keep their pixels in main memory, are changed there and marked dirty, and reach the SDL renderer
 * only when Native is asked for them; render textures live on the renderer alone and are read back
 * when their pixels are wanted. Blits and reads between differing kinds or formats meet in RGBA8,
 * while SDL's side uses ARGB8888. The main thread alone changes the list and the pixels, using
 * shared scratch buffers; the locks let other threads query textures and copy memory pixels
 * meanwhile. SetRenderer must name a renderer before anything can be drawn, and naming another one
 * drops what was made for the last.
 */
#include "platform/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/engine/asset_provider.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/render/render_backend.h"

namespace juggle {
namespace {

// One texture of either kind. A memory texture fills bytes or floats, depending on its format, and
// its gpu texture is just a cache of them; a render texture leaves both vectors empty, and gpu is
// its only picture. The SDL pointers are freed by ReleaseGpu, not by a destructor, so it has to
// run before an entry goes away.
struct Entry {
  std::mutex lock;  // guards the memory pixels against CopyPixels on other threads
  int width = 0, height = 0;
  TextureFormat format = TextureFormat::RGBA8;
  bool target = false;              // render texture
  bool shared = false;              // asset image or built-in: never destroyed
  std::vector<std::uint8_t> bytes;  // RGBA8 or RGB8 pixels
  std::vector<float> floats;        // RGBAFloat32 pixels
  SDL_Texture* gpu = nullptr;
  // Set whenever the memory pixels change and cleared by Native after the upload. Code that writes
  // bytes or floats must set it, or the old picture goes on being drawn.
  bool gpuDirty = true;
  // The software renderer: the uploaded pixels once more, as a surface of our own, for scaled copies that SDL
  // would otherwise scale through temporary surfaces (see render_backend::CopyScaled).
  SDL_Surface* argbCopy = nullptr;
};

// The GL renderer's SDL_RenderReadPixels allocates a buffer of the whole picture at every call (and converts
// from it): with the GL renderer a render texture is read straight into our own buffer, with the same call
// SDL makes, while SDL has the texture's framebuffer bound.
struct GlReadBack {
  SDL_Renderer* renderer = nullptr;  // the renderer these were looked up for
  // True only when all three functions below were found; it drops back to false after a failed
  // read, and SDL then does the reading until another renderer is set.
  bool usable = false;
  void(APIENTRY* readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  void(APIENTRY* pixelStorei)(GLenum, GLint) = nullptr;
  GLenum(APIENTRY* getError)() = nullptr;
};

// A pooled render texture. The slot stays in the pool while the texture is lent out, with inUse
// telling the two states apart.
struct TemporarySlot {
  TextureHandle handle;
  int width, height;
  bool inUse;
};

// The state shared by everything here. Entries sit behind unique_ptr because they hold a mutex,
// which can't be moved, and because their addresses must stay put while the list grows: CopyPixels
// goes on using one after it has let go of the list's lock.
struct Registry {
  std::mutex lock;  // guards the entry list against other threads; the main thread alone changes it
  std::vector<std::unique_ptr<Entry>> entries;
  std::size_t live = 0;
  // Asset images by name, so that a name is uploaded once and shared. The std::less<> comparator
  // lets a string_view be looked up without building a string.
  std::map<std::string, TextureHandle, std::less<>> byName;
  // Names already reported as missing, which keeps an image asked for in every frame from filling
  // the log.
  std::set<std::string, std::less<>> warned;
  std::vector<TemporarySlot> temporaries;
  // The white and dot textures are made at first use. The scene handle is what Blit and ReadInto
  // take as their source when they are given kNoTexture.
  TextureHandle white = kNoTexture, dot = kNoTexture, scene = kNoTexture;
  SDL_Renderer* renderer = nullptr;
  GlReadBack gl;          // looked up for `renderer`
  bool software = false;  // `renderer` draws in software
  // Scaled copies in software: the picture scaled to its size on the screen, and the textures it is drawn
  // from, as large as the largest scaled copy so far (at least the screen). One texture for each way of
  // tinting (colour tint or not, alpha or not): SDL sets up a texture's blit again, with a heap call, each
  // time its tinting switches on or off.
  SDL_Surface* scaled = nullptr;
  SDL_Texture* scaledTextures[4] = {};
  // Scratch buffers of the main thread, kept between calls so that steady use does not allocate.
  std::vector<std::uint32_t> argb;
  // Blit reads its source into rgbaA and scales into rgbaB. Native also converts through rgbaA,
  // and both Native and ReadTarget use argb, so a result held in one of these must be used up
  // before the next such call.
  std::vector<std::uint8_t> rgbaA, rgbaB;
};

Registry& R() {
  static Registry r;
  return r;
}

// Main thread: the list only changes on the main thread, so reading it there needs no lock.
Entry* Get(TextureHandle h) {
  // A handle is the entry's index plus one: handle 1 is entries[0], and 0 or a negative number is
  // never live. The slot of a destroyed texture holds null, so an old handle gives nullptr here.
  Registry& r = R();
  if (h <= 0 || static_cast<std::size_t>(h) > r.entries.size()) return nullptr;
  return r.entries[static_cast<std::size_t>(h) - 1].get();
}

// Appends and never fills a freed slot again, so the handle of a destroyed texture can't come to
// mean another one. The lock is needed because push_back may move the list while another thread
// looks something up in it.
TextureHandle Add(std::unique_ptr<Entry> e) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  r.entries.push_back(std::move(e));
  ++r.live;
  return static_cast<TextureHandle>(r.entries.size());
}

// Logs the refusal itself, with `what` as the start of the sentence, so callers just return their
// failure value.
bool ValidSize(int w, int h, std::string_view what) {
  if (w > 0 && h > 0 && w <= 16384 && h <= 16384) return true;
  Debug::LogError(juggle::Format(
      "{0} of {1} x {2} pixels couldn't be created: the size must be 1 to 16384 on each side", what, w, h));
  return false;
}

// Frees what was made for the renderer and leaves the memory pixels alone: a memory texture is
// uploaded again at its next use, while a render texture loses its picture. Calling it twice does
// no harm, since the pointers are cleared.
void ReleaseGpu(Entry& e) {
  if (e.gpu) SDL_DestroyTexture(e.gpu);
  e.gpu = nullptr;
  e.gpuDirty = true;
  if (e.argbCopy) SDL_FreeSurface(e.argbCopy);
  e.argbCopy = nullptr;
}

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.5 is clamped
// and gives 255.
std::uint8_t ToByte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<std::uint8_t>(v * 255.f + 0.5f);
}

// Memory pixels of any format -> RGBA8.
void MemoryToRgba(const Entry& e, std::uint8_t* out) {
  // No lock is taken for reading: the pixels are written on the main thread only, and this runs
  // there too.
  const std::size_t n = static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height);
  switch (e.format) {
    case TextureFormat::RGBA8:
      std::memcpy(out, e.bytes.data(), n * 4);
      break;
    case TextureFormat::RGB8:
      for (std::size_t i = 0; i < n; ++i) {
        out[i * 4 + 0] = e.bytes[i * 3 + 0];
        out[i * 4 + 1] = e.bytes[i * 3 + 1];
        out[i * 4 + 2] = e.bytes[i * 3 + 2];
        // RGB8 has no alpha, so the picture comes out opaque.
        out[i * 4 + 3] = 255;
      }
      break;
    case TextureFormat::RGBAFloat32:
      for (std::size_t i = 0; i < n * 4; ++i) out[i] = ToByte(e.floats[i]);
      break;
  }
}

// RGBA8 -> memory pixels of the entry's format (the caller holds the entry's lock).
void RgbaToMemory(const std::uint8_t* in, Entry& e) {
  // The input must already have the entry's width and height; Blit scales beforehand and ReadInto
  // insists on equal sizes. Going to RGB8 drops the alpha.
  const std::size_t n = static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height);
  switch (e.format) {
    case TextureFormat::RGBA8:
      std::memcpy(e.bytes.data(), in, n * 4);
      break;
    case TextureFormat::RGB8:
      for (std::size_t i = 0; i < n; ++i) {
        e.bytes[i * 3 + 0] = in[i * 4 + 0];
        e.bytes[i * 3 + 1] = in[i * 4 + 1];
        e.bytes[i * 3 + 2] = in[i * 4 + 2];
      }
      break;
    case TextureFormat::RGBAFloat32:
      for (std::size_t i = 0; i < n * 4; ++i) e.floats[i] = static_cast<float>(in[i]) / 255.f;
      break;
  }
  e.gpuDirty = true;
}

// Looks the GL functions up once for each renderer and remembers a failure as well. The result is
// a reference into the registry, so when ReadTarget clears `usable`, that lasts for later reads.
GlReadBack& GlFor(SDL_Renderer* renderer) {
  GlReadBack& gl = R().gl;
  if (gl.renderer == renderer) return gl;
  gl = GlReadBack{};
  gl.renderer = renderer;
#ifndef __EMSCRIPTEN__
  SDL_RendererInfo info{};
  // The function pointers only make sense when SDL itself draws with its "opengl" renderer; with
  // another one `usable` stays false and SDL reads the pixels.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0)
    return gl;
  gl.readPixels = reinterpret_cast<decltype(gl.readPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
  gl.pixelStorei = reinterpret_cast<decltype(gl.pixelStorei)>(SDL_GL_GetProcAddress("glPixelStorei"));
  gl.getError = reinterpret_cast<decltype(gl.getError)>(SDL_GL_GetProcAddress("glGetError"));
  gl.usable = gl.readPixels && gl.pixelStorei && gl.getError;
#endif
  return gl;
}

// Reads the bound render texture of the GL renderer into ARGB8888 rows, top row first (SDL draws render
// textures top row first, so their rows are read as they are); false when GL reports an error.
bool GlReadTarget(GlReadBack& gl, SDL_Renderer* renderer, int w, int h, std::uint32_t* argb) {
  // SDL collects draw commands and sends them later. Without the flush the read could miss the
  // newest drawing and see the framebuffer of an earlier target.
  if (SDL_RenderFlush(renderer) != 0) return false;
  // Errors left over from earlier GL calls are emptied out first, so that the check after the read
  // speaks of this read alone.
  while (gl.getError() != GL_NO_ERROR) {
  }
  // Pixel store settings are global GL state: these two make the rows follow each other without
  // gaps, w * 4 bytes each, as the buffer expects.
  gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.pixelStorei(GL_PACK_ROW_LENGTH, 0);
  // BGRA with the reversed packed type gives 32-bit values with alpha in the top byte, which is
  // SDL's ARGB8888, so both ways of reading end in the same conversion.
  gl.readPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  return gl.getError() == GL_NO_ERROR;
}

// Reads a render texture into RGBA8 (out has width*height*4 bytes).
bool ReadTarget(Entry& e, std::uint8_t* out) {
  Registry& r = R();
  const std::size_t n = static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height);
  if (!r.renderer || !e.gpu) {
    std::memset(out, 0, n * 4);  // never drawn into: transparent black
    return true;
  }
  r.argb.resize(n);
  // Reading works on the current render target, so the texture is made the target for a moment.
  // Each way out restores the previous one; otherwise later drawing would land in this texture.
  SDL_Texture* previous = SDL_GetRenderTarget(r.renderer);
  if (SDL_SetRenderTarget(r.renderer, e.gpu) != 0) {
    Debug::LogError(juggle::Format("Reading back a render texture failed: {0}", SDL_GetError()));
    SDL_SetRenderTarget(r.renderer, previous);
    return false;
  }
  GlReadBack& gl = GlFor(r.renderer);
  // A failed direct read clears `usable`, so the next test lets SDL read the same picture in this
  // very call: the caller still gets its pixels.
  if (gl.usable && !GlReadTarget(gl, r.renderer, e.width, e.height, r.argb.data())) {
    Debug::LogWarning("Reading back a render texture straight from GL failed: SDL reads them from now on");
    gl.usable = false;
  }
  if (!gl.usable &&
      SDL_RenderReadPixels(r.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, r.argb.data(), e.width * 4) != 0) {
    Debug::LogError(juggle::Format("Reading back a render texture failed: {0}", SDL_GetError()));
    SDL_SetRenderTarget(r.renderer, previous);
    return false;
  }
  SDL_SetRenderTarget(r.renderer, previous);
  render_backend::ArgbToRgba(r.argb.data(), out, n);
  return true;
}

// Any texture -> RGBA8 into out (resized).
bool ReadRgba(Entry& e, std::vector<std::uint8_t>& out) {
  // The two kinds part here: a render texture is fetched from the renderer, which can fail, while
  // a memory texture is only converted, which can't.
  out.resize(static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height) * 4);
  if (e.target) return ReadTarget(e, out.data());
  MemoryToRgba(e, out.data());
  return true;
}

// Bilinear resampling of RGBA8 pixels (pixel centres aligned, edges clamped).
void Resample(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  // Halving a row of 4 pixels gives sx = 2: target 0 samples at 0.5 * 2 - 0.5 = 0.5, the mean of
  // pixels 0 and 1, and target 1 at 2.5, the mean of 2 and 3. Only two neighbours on each axis are
  // blended, so at 8 to 2 pixels target 0 samples at 1.5 and pixels 0 and 3 don't count.
  const float sx = static_cast<float>(sw) / static_cast<float>(dw);
  const float sy = static_cast<float>(sh) / static_cast<float>(dh);
  for (int y = 0; y < dh; ++y) {
    float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
    // Enlarging reaches past the edges: from 2 to 4 pixels the first sample is at -0.25 and the
    // last at 1.25, clamped to 0 and 1. The clamp also keeps y0 within the picture, and the min
    // below does the same for y1.
    fy = std::clamp(fy, 0.f, static_cast<float>(sh - 1));
    const int y0 = static_cast<int>(fy);
    const int y1 = std::min(y0 + 1, sh - 1);
    const float ty = fy - static_cast<float>(y0);
    for (int x = 0; x < dw; ++x) {
      float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
      fx = std::clamp(fx, 0.f, static_cast<float>(sw - 1));
      const int x0 = static_cast<int>(fx);
      const int x1 = std::min(x0 + 1, sw - 1);
      const float tx = fx - static_cast<float>(x0);
      const std::uint8_t* p00 = src + (static_cast<std::size_t>(y0) * sw + x0) * 4;
      const std::uint8_t* p10 = src + (static_cast<std::size_t>(y0) * sw + x1) * 4;
      const std::uint8_t* p01 = src + (static_cast<std::size_t>(y1) * sw + x0) * 4;
      const std::uint8_t* p11 = src + (static_cast<std::size_t>(y1) * sw + x1) * 4;
      std::uint8_t* o = dst + (static_cast<std::size_t>(y) * dw + x) * 4;
      for (int c = 0; c < 4; ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * tx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * tx;
        o[c] = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
}

// Sizes the one vector that the format uses and fills it with zeros, so a new texture starts
// black, and transparent where it has alpha. The size must have passed ValidSize.
std::unique_ptr<Entry> NewMemory(int w, int h, TextureFormat f) {
  auto e = std::make_unique<Entry>();
  e->width = w;
  e->height = h;
  e->format = f;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (f == TextureFormat::RGBAFloat32)
    e->floats.assign(n * 4, 0.f);
  else
    e->bytes.assign(n * BytesPerPixel(f), 0);
  return e;
}

// Makes the texture at the first call and keeps its handle in the registry's slot. The pixels
// begin as opaque white; for the dot only the alpha is changed, so a tint colours it evenly.
TextureHandle SharedBuiltIn(TextureHandle& slot, int size, bool dot) {
  if (slot != kNoTexture) return slot;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 255);
  if (dot) {
    // The centre lies between pixels for an even size: 15.5 for 32. Distances are divided by c +
    // 0.5 = 16, so the dot just reaches the edges and the corners come out fully transparent.
    const float c = (static_cast<float>(size) - 1.f) / 2.f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / (c + 0.5f);
        // A smoothstep of 1 - d, flat at the centre and at the rim, so no edge shows. For size 32
        // the pixel (15, 15) has d = 0.707 / 16 = 0.044 and an alpha of 0.994, stored as 254.
        const float a = d >= 1.f ? 0.f : (1.f - d) * (1.f - d) * (3.f - 2.f * (1.f - d));
        px[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = ToByte(a);
      }
  }
  slot = Textures::FromPixels(px.data(), size, size);
  // Marked shared so that Destroy ignores it; the slot would otherwise go on handing out a dead
  // handle.
  if (Entry* e = Get(slot)) e->shared = true;
  return slot;
}

}  // namespace

std::size_t BytesPerPixel(TextureFormat f) {
  switch (f) {
    case TextureFormat::RGBA8:
      return 4;
    case TextureFormat::RGB8:
      return 3;
    case TextureFormat::RGBAFloat32:
      return 16;
  }
  // Reached only by a value outside the enum; it is treated as RGBA8.
  return 4;
}

// ---------------------------------------------------------------- backend

namespace {

// The surface and its four textures have one common size, so they are always dropped together.
void DropScaled(Registry& r) {
  for (SDL_Texture*& t : r.scaledTextures) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (r.scaled) SDL_FreeSurface(r.scaled);
  r.scaled = nullptr;
}

}  // namespace

namespace render_backend {

// Works on values, not on memory layout, so it holds for either byte order: the bytes 11 22 33 44
// (hex; R, G, B, A) become 0x44112233. ArgbToRgba is its exact inverse.
void RgbaToArgb(const std::uint8_t* in, std::uint32_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, in += 4)
    out[i] =
        (std::uint32_t{in[3]} << 24) | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
}

void ArgbToRgba(const std::uint32_t* in, std::uint8_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += 4) {
    const std::uint32_t p = in[i];
    out[0] = static_cast<std::uint8_t>(p >> 16);
    out[1] = static_cast<std::uint8_t>(p >> 8);
    out[2] = static_cast<std::uint8_t>(p);
    out[3] = static_cast<std::uint8_t>(p >> 24);
  }
}

// Textures belong to the renderer that made them, and SDL frees them along with it, so this must
// run while the old renderer is still open. Handles stay valid: memory textures are uploaded again
// when next needed, and render textures start again as transparent black.
void SetRenderer(SDL_Renderer* renderer) {
  Registry& r = R();
  if (r.renderer == renderer) return;
  for (auto& e : r.entries)
    if (e) ReleaseGpu(*e);
  DropScaled(r);
  r.renderer = renderer;
  r.gl = GlReadBack{};  // a new renderer may sit where the old one was
  SDL_RendererInfo info{};
  r.software =
      renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Renderer* Renderer() { return R().renderer; }

// Gives the SDL texture for a handle, creating or updating it first where needed. It returns
// nullptr for a dead handle, without a renderer, or when SDL can't create the texture. The pointer
// holds only until the texture is resized or destroyed, or the renderer changes, so keep the
// handle rather than the pointer.
SDL_Texture* Native(TextureHandle h) {
  Registry& r = R();
  Entry* e = Get(h);
  if (!e || !r.renderer) return nullptr;
  if (e->target) {
    if (!e->gpu) {
      e->gpu = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e->width,
                                 e->height);
      if (!e->gpu) {
        Debug::LogError(juggle::Format("A render texture of {0} x {1} couldn't be created: {2}", e->width,
                                       e->height, SDL_GetError()));
        return nullptr;
      }
      SDL_SetTextureScaleMode(e->gpu, SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(e->gpu, SDL_BLENDMODE_BLEND);
      // A new target texture has undefined contents, so it is cleared to transparent black,
      // matching what ReadTarget reports for one never drawn into. The previous target is put back
      // because this can happen in the middle of drawing into another one.
      SDL_Texture* previous = SDL_GetRenderTarget(r.renderer);
      SDL_SetRenderTarget(r.renderer, e->gpu);
      SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 0);
      SDL_RenderClear(r.renderer);
      SDL_SetRenderTarget(r.renderer, previous);
    }
    return e->gpu;
  }
  // The usual case in steady drawing: nothing changed since the last upload, so nothing is
  // converted.
  if (e->gpu && !e->gpuDirty) return e->gpu;
  if (!e->gpu) {
    e->gpu = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e->width,
                               e->height);
    if (!e->gpu) {
      Debug::LogError(juggle::Format("A texture of {0} x {1} couldn't be uploaded: {2}", e->width, e->height,
                                     SDL_GetError()));
      return nullptr;
    }
    SDL_SetTextureScaleMode(e->gpu, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(e->gpu, SDL_BLENDMODE_BLEND);
  }
  const std::size_t n = static_cast<std::size_t>(e->width) * static_cast<std::size_t>(e->height);
  r.argb.resize(n);
  if (e->format == TextureFormat::RGBA8) {
    // RGBA8 goes to ARGB in one step; the other formats take a detour through RGBA8, which limits
    // float pixels to 0..1 in 8 bits on the screen.
    RgbaToArgb(e->bytes.data(), r.argb.data(), n);
  } else {
    r.rgbaA.resize(n * 4);
    MemoryToRgba(*e, r.rgbaA.data());
    RgbaToArgb(r.rgbaA.data(), r.argb.data(), n);
  }
  SDL_UpdateTexture(e->gpu, nullptr, r.argb.data(), e->width * 4);
  if (r.software) {
    if (e->argbCopy && (e->argbCopy->w != e->width || e->argbCopy->h != e->height)) {
      SDL_FreeSurface(e->argbCopy);
      e->argbCopy = nullptr;
    }
    if (!e->argbCopy)
      e->argbCopy = SDL_CreateRGBSurfaceWithFormat(0, e->width, e->height, 32, SDL_PIXELFORMAT_ARGB8888);
    // Copied row by row because SDL may pad a surface's rows: its pitch can be larger than width *
    // 4. If the surface couldn't be made, the texture still draws, and CopyScaled declines it.
    if (e->argbCopy)
      for (int y = 0; y < e->height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(e->argbCopy->pixels) +
                        static_cast<std::size_t>(y) * e->argbCopy->pitch,
                    r.argb.data() + static_cast<std::size_t>(y) * e->width,
                    static_cast<std::size_t>(e->width) * 4);
  }
  e->gpuDirty = false;
  return e->gpu;
}

// Draws a memory texture scaled, for the software renderer only. False means that this way doesn't
// fit or failed: another renderer, an empty destination, a render texture, or a source not fully
// inside the picture.
bool CopyScaled(TextureHandle h, const SDL_Rect* source, const SDL_Rect& destination) {
  Registry& r = R();
  if (!r.software || destination.w <= 0 || destination.h <= 0) return false;
  Entry* e = Get(h);
  // Must come before the look at argbCopy, since Native is what creates and refreshes that
  // surface.
  SDL_Texture* tex = Native(h);
  if (!e || e->target || !tex || !e->argbCopy) return false;
  const SDL_Rect whole{0, 0, e->width, e->height};
  const SDL_Rect src = source ? *source : whole;
  SDL_Rect inside;
  // A source that sticks out of the picture is refused, as the stretch reads straight from the
  // surface's pixels.
  if (!SDL_IntersectRect(&src, &whole, &inside) || inside.w != src.w || inside.h != src.h) return false;
  if (!r.scaled || r.scaled->w < destination.w || r.scaled->h < destination.h) {
    // Grown once to the largest copy so far (at least the screen), so that steady drawing makes nothing.
    int w = 0, h2 = 0;
    if (SDL_GetRendererOutputSize(r.renderer, &w, &h2) != 0) w = h2 = 0;
    // Each side grows on its own and never shrinks: with a 540 x 960 screen and surface, a copy of
    // 700 x 200 gives 700 x 960. The old sizes are read here, before DropScaled frees the surface.
    w = std::max({w, destination.w, r.scaled ? r.scaled->w : 0});
    h2 = std::max({h2, destination.h, r.scaled ? r.scaled->h : 0});
    DropScaled(r);
    r.scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h2, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r.scaled) return false;
  }
  Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureColorMod(tex, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(tex, &ca);
  SDL_GetTextureBlendMode(tex, &blend);
  // Picks the texture by kind of tint: 0 for none, 1 for colour only, 2 for alpha only, 3 for
  // both. A sprite faded to alpha 128 without a colour tint uses number 2 each time.
  SDL_Texture*& out = r.scaledTextures[(cr != 255 || cg != 255 || cb != 255 ? 1 : 0) + (ca != 255 ? 2 : 0)];
  if (!out)
    out = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, r.scaled->w,
                            r.scaled->h);
  if (!out) return false;
  // What SDL's own scaled copy does, without its temporary surfaces: the linear stretch of the texture's
  // pixels to the size on the screen, then a 1:1 copy with the texture's tint, alpha and blending.
  SDL_Rect into{0, 0, destination.w, destination.h};
  SDL_Rect from = src;
  if (SDL_SoftStretchLinear(e->argbCopy, &from, r.scaled, &into) != 0) return false;
  // Only the part just stretched is uploaded. The rest may hold pixels of an earlier, larger copy,
  // which is why the draw below takes its source from `into` and not from the whole texture.
  if (SDL_UpdateTexture(out, &into, r.scaled->pixels, r.scaled->pitch) != 0) return false;
  // These textures serve many pictures in turn, so tint, alpha and blending are carried over from
  // the drawn texture at every copy.
  SDL_SetTextureColorMod(out, cr, cg, cb);
  SDL_SetTextureAlphaMod(out, ca);
  SDL_SetTextureBlendMode(out, blend);
  return SDL_RenderCopy(r.renderer, out, &into, &destination) == 0;
}

void SetSceneTexture(TextureHandle h) { R().scene = h; }
TextureHandle SceneTexture() { return R().scene; }

}  // namespace render_backend

// ---------------------------------------------------------------- creation

TextureHandle Textures::Create(int w, int h, TextureFormat f) {
  if (!ValidSize(w, h, "A texture")) return kNoTexture;
  return Add(NewMemory(w, h, f));
}

// Only the entry is made here; the SDL texture follows when Native first needs it, so this also
// works with no renderer open.
TextureHandle Textures::CreateRenderTexture(int w, int h) {
  if (!ValidSize(w, h, "A render texture")) return kNoTexture;
  auto e = std::make_unique<Entry>();
  e->width = w;
  e->height = h;
  e->target = true;
  return Add(std::move(e));
}

TextureHandle Textures::FromPixels(const std::uint8_t* rgba, int w, int h) {
  if (!ValidSize(w, h, "A texture")) return kNoTexture;
  auto e = NewMemory(w, h, TextureFormat::RGBA8);
  // A null pointer leaves the zeros of NewMemory. Otherwise the caller must supply w * h * 4
  // bytes, in rows without gaps.
  if (rgba) std::memcpy(e->bytes.data(), rgba, e->bytes.size());
  return Add(std::move(e));
}

// Looks in the name table first and asks the asset library only for a name not yet held. A missing
// image isn't entered in the table, so it is searched for again at each call and is found once a
// provider has it; just the warning is limited to one for each name.
TextureHandle Textures::FromImage(std::string_view name) {
  Registry& r = R();
  if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
  ImageData image;
  const bool found = AssetProvider::FindImage(name, image);
  // The size is checked against width * height * 4 because FromPixels copies that many bytes
  // without knowing how long the data is.
  if (!found || !image.rgba || image.width <= 0 || image.height <= 0 ||
      image.size < static_cast<std::size_t>(image.width) * image.height * 4) {
    if (r.warned.insert(std::string(name)).second)
      Debug::LogWarning(
          juggle::Format("Image '{0}' is not in the asset library: drawn as a plain quad (check the name "
                         "against the names of the registered image provider)",
                         name));
    return kNoTexture;
  }
  TextureHandle h = FromPixels(image.rgba, image.width, image.height);
  if (Entry* e = Get(h)) e->shared = true;
  r.byName.emplace(std::string(name), h);
  return h;
}

// Unlike FromImage this keeps no name: each call loads the file again and gives a texture of its
// own, which the caller may Destroy.
TextureHandle Textures::LoadFile(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    Debug::LogError(juggle::Format("Image file '{0}' couldn't be loaded: {1}", path, IMG_GetError()));
    return kNoTexture;
  }
  // RGBA32 means the bytes R, G, B, A in this order in memory on any machine, which is the layout
  // of our pixels.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) {
    Debug::LogError(juggle::Format("Image file '{0}' couldn't be converted: {1}", path, SDL_GetError()));
    return kNoTexture;
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(c->w) * c->h * 4);
  // The surface's rows may be padded, whereas FromPixels expects them without gaps.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * c->w * 4,
                static_cast<const std::uint8_t*>(c->pixels) + static_cast<std::size_t>(y) * c->pitch,
                static_cast<std::size_t>(c->w) * 4);
  TextureHandle h = FromPixels(px.data(), c->w, c->h);
  SDL_FreeSurface(c);
  return h;
}

TextureHandle Textures::White() { return SharedBuiltIn(R().white, 1, false); }
TextureHandle Textures::SoftDot() { return SharedBuiltIn(R().dot, 32, true); }

// Takes the entry out of the list under the lock, so no other thread can find it any more, and
// only then frees it. Dead handles and shared textures are ignored.
void Textures::Destroy(TextureHandle h) {
  Registry& r = R();
  Entry* e = Get(h);
  if (!e || e->shared) return;
  std::unique_ptr<Entry> owned;
  {
    std::lock_guard<std::mutex> g(r.lock);
    owned = std::move(r.entries[static_cast<std::size_t>(h) - 1]);
    --r.live;
  }
  // Needs no wait for copying threads: they read the memory pixels and never the SDL objects.
  ReleaseGpu(*owned);
  // Wait for a plug-in thread that is still copying from it.
  owned->lock.lock();
  owned->lock.unlock();
  // A pooled texture destroyed this way leaves the pool as well, or GetTemporary could hand out
  // its dead handle.
  for (TemporarySlot& t : r.temporaries)
    if (t.handle == h) t = TemporarySlot{kNoTexture, 0, 0, false};
  std::erase_if(r.temporaries, [](const TemporarySlot& t) { return t.handle == kNoTexture; });
}

// This and the three size and format queries take the list's lock instead of using Get, so other
// threads may call them. For a dead handle Width and Height give 0 and Format gives RGBA8.
bool Textures::IsValid(TextureHandle h) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  return h > 0 && static_cast<std::size_t>(h) <= r.entries.size() &&
         r.entries[static_cast<std::size_t>(h) - 1];
}

int Textures::Width(TextureHandle h) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  if (h <= 0 || static_cast<std::size_t>(h) > r.entries.size()) return 0;
  const Entry* e = r.entries[static_cast<std::size_t>(h) - 1].get();
  return e ? e->width : 0;
}

int Textures::Height(TextureHandle h) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  if (h <= 0 || static_cast<std::size_t>(h) > r.entries.size()) return 0;
  const Entry* e = r.entries[static_cast<std::size_t>(h) - 1].get();
  return e ? e->height : 0;
}

TextureFormat Textures::Format(TextureHandle h) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  if (h <= 0 || static_cast<std::size_t>(h) > r.entries.size()) return TextureFormat::RGBA8;
  const Entry* e = r.entries[static_cast<std::size_t>(h) - 1].get();
  return e ? e->format : TextureFormat::RGBA8;
}

bool Textures::IsRenderTexture(TextureHandle h) {
  const Entry* e = Get(h);
  return e && e->target;
}

std::size_t Textures::Count() { return R().live; }

// ---------------------------------------------------------------- copies

bool Textures::Blit(TextureHandle source, TextureHandle destination) {
  Registry& r = R();
  if (source == kNoTexture) source = r.scene;
  Entry* s = Get(source);
  Entry* d = Get(destination);
  if (!s || !d) {
    Debug::LogError(
        juggle::Format("Blit from texture {0} to texture {1} failed: {2}", source, destination,
                       s ? "the destination is not a live texture" : "the source is not a live texture"));
    return false;
  }
  if (s == d) {
    Debug::LogError("Blit of a texture onto itself is not supported: blit through a temporary texture");
    return false;
  }
  // With a render texture as destination the renderer does the copy, stretching the whole source
  // over the whole target.
  if (d->target && r.renderer) {
    SDL_Texture* src = render_backend::Native(source);
    SDL_Texture* dst = render_backend::Native(destination);
    if (!src || !dst) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(r.renderer);
    SDL_SetRenderTarget(r.renderer, dst);
    // Without blending the source replaces the target, alpha included, instead of being mixed over
    // the old picture. The tint is reset because earlier drawing may have left one on the texture;
    // the usual blending is restored after the copy.
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(src, 255, 255, 255);
    SDL_SetTextureAlphaMod(src, 255);
    const int rc = SDL_RenderCopy(r.renderer, src, nullptr, nullptr);
    SDL_SetTextureBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(r.renderer, previous);
    if (rc != 0) {
      Debug::LogError(juggle::Format("Blit into a render texture failed: {0}", SDL_GetError()));
      return false;
    }
    return true;
  }
  if (d->target) {
    Debug::LogError("Blit into a render texture needs the render system (no renderer is open)");
    return false;
  }
  // Into memory pixels: read the source as RGBA8, scale, convert.
  if (!ReadRgba(*s, r.rgbaA)) return false;
  const std::uint8_t* scaled = r.rgbaA.data();
  if (s->width != d->width || s->height != d->height) {
    r.rgbaB.resize(static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height) * 4);
    Resample(r.rgbaA.data(), s->width, s->height, r.rgbaB.data(), d->width, d->height);
    scaled = r.rgbaB.data();
  }
  // Locked only for the final write, so a thread in CopyPixels doesn't wait for the read-back and
  // the scaling, and never sees half a picture.
  std::lock_guard<std::mutex> g(d->lock);
  RgbaToMemory(scaled, *d);
  return true;
}

// Gives four floats for each pixel, so `out` needs width * height * 4 of them. Float textures are
// copied as they are; the others are spread from 0..255 to 0..1.
bool Textures::ReadPixels(TextureHandle h, float* out) {
  Registry& r = R();
  Entry* e = Get(h);
  if (!e || !out) return false;
  const std::size_t n = static_cast<std::size_t>(e->width) * static_cast<std::size_t>(e->height);
  if (e->format == TextureFormat::RGBAFloat32 && !e->target) {
    std::memcpy(out, e->floats.data(), n * 4 * sizeof(float));
    return true;
  }
  if (!ReadRgba(*e, r.rgbaA)) return false;
  for (std::size_t i = 0; i < n * 4; ++i) out[i] = static_cast<float>(r.rgbaA[i]) / 255.f;
  return true;
}

// Gives three bytes for each pixel and drops the alpha: `out` needs width * height * 3 bytes.
bool Textures::ReadPixels(TextureHandle h, std::uint8_t* out) {
  Registry& r = R();
  Entry* e = Get(h);
  if (!e || !out) return false;
  const std::size_t n = static_cast<std::size_t>(e->width) * static_cast<std::size_t>(e->height);
  if (!ReadRgba(*e, r.rgbaA)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    out[i * 3 + 0] = r.rgbaA[i * 4 + 0];
    out[i * 3 + 1] = r.rgbaA[i * 4 + 1];
    out[i * 3 + 2] = r.rgbaA[i * 4 + 2];
  }
  return true;
}

bool Textures::GetPixelsRGBA8(TextureHandle h, std::vector<std::uint8_t>& out) {
  Entry* e = Get(h);
  return e && ReadRgba(*e, out);
}

bool Textures::ReadInto(TextureHandle source, TextureHandle destination) {
  Registry& r = R();
  if (source == kNoTexture) source = r.scene;
  Entry* s = Get(source);
  Entry* d = Get(destination);
  if (!s || !d || d->target) {
    Debug::LogError(
        juggle::Format("Reading texture {0} into texture {1} failed: {2}", source, destination,
                       !s || !d ? "not a live texture" : "the destination must be a memory texture"));
    return false;
  }
  if (s->width != d->width || s->height != d->height) {
    Debug::LogError(
        juggle::Format("Reading a {0} x {1} texture into a {2} x {3} texture failed: the sizes must match "
                       "(Blit scales)",
                       s->width, s->height, d->width, d->height));
    return false;
  }
  // Float to float skips the 8-bit step: 1.5 stays 1.5, where the way through RGBA8 would make it
  // 1, and 0.5 would come back as 128 / 255, about 0.502.
  if (!s->target && s->format == TextureFormat::RGBAFloat32 && d->format == TextureFormat::RGBAFloat32) {
    std::lock_guard<std::mutex> g(d->lock);
    d->floats = s->floats;
    d->gpuDirty = true;
    return true;
  }
  if (!ReadRgba(*s, r.rgbaA)) return false;
  std::lock_guard<std::mutex> g(d->lock);
  RgbaToMemory(r.rgbaA.data(), *d);
  return true;
}

// The data must be a whole picture in the texture's own format: 4 bytes for a pixel in RGBA8, 3 in
// RGB8, four floats in RGBAFloat32. No length is passed, so the caller answers for it.
bool Textures::SetPixels(TextureHandle h, const void* data) {
  Entry* e = Get(h);
  if (!e || e->target || !data) {
    Debug::LogError(juggle::Format(
        "SetPixels on texture {0} failed: {1}", h,
        !e ? "not a live texture" : (data ? "a render texture has no memory pixels" : "no data")));
    return false;
  }
  std::lock_guard<std::mutex> g(e->lock);
  if (e->format == TextureFormat::RGBAFloat32)
    std::memcpy(e->floats.data(), data, e->floats.size() * sizeof(float));
  else
    std::memcpy(e->bytes.data(), data, e->bytes.size());
  e->gpuDirty = true;
  return true;
}

// Replaces the picture of an RGBA8 memory texture and may change its size while the handle stays
// the same.
bool Textures::SetPixelsRGBA8(TextureHandle h, const std::uint8_t* rgba, int w, int hgt) {
  Entry* e = Get(h);
  if (!e || e->target || e->format != TextureFormat::RGBA8 || !rgba || !ValidSize(w, hgt, "A texture"))
    return false;
  if (e->width != w || e->height != hgt) {
    std::lock_guard<std::mutex> reg(R().lock);  // Width and Height are read under the list's lock
    // The list's lock first, then the entry's: CopyPixels takes them in this order too, and the
    // reverse could leave both threads waiting for each other. Both are released at the end of
    // this block, before the entry is locked again below, since a std::mutex can't be taken twice
    // by one thread.
    std::lock_guard<std::mutex> g(e->lock);
    // An SDL texture can't change its size, so the old one is dropped and Native makes a new one.
    ReleaseGpu(*e);
    e->width = w;
    e->height = hgt;
    e->bytes.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt) * 4);
  }
  std::lock_guard<std::mutex> g(e->lock);
  std::memcpy(e->bytes.data(), rgba, e->bytes.size());
  e->gpuDirty = true;
  return true;
}

// Copies memory pixels in the texture's own format and may run on any thread. A render texture is
// refused, as reading it needs the renderer. A buffer that is too small gets nothing; a larger one
// is filled only as far as needed.
bool Textures::CopyPixels(TextureHandle h, void* destination, std::size_t bytes) {
  Registry& r = R();
  std::unique_lock<std::mutex> reg(r.lock);
  if (h <= 0 || static_cast<std::size_t>(h) > r.entries.size()) return false;
  Entry* e = r.entries[static_cast<std::size_t>(h) - 1].get();
  if (!e || e->target || !destination) return false;
  // Taken while the list is still locked. Were the list released first, Destroy could free the
  // entry between the two steps.
  std::lock_guard<std::mutex> g(e->lock);
  reg.unlock();  // the entry's lock keeps it alive: Destroy waits for it
  const std::size_t need =
      e->format == TextureFormat::RGBAFloat32 ? e->floats.size() * sizeof(float) : e->bytes.size();
  if (bytes < need) return false;
  if (e->format == TextureFormat::RGBAFloat32)
    std::memcpy(destination, e->floats.data(), need);
  else
    std::memcpy(destination, e->bytes.data(), need);
  return true;
}

// Reuses a free pooled texture of exactly this size, otherwise makes a new one: after a 540 x 960
// one is released, the same request gets it back, while 541 x 960 creates another. A reused
// texture still holds its last picture, so the user must draw over all of it or clear it.
TextureHandle Textures::GetTemporary(int w, int h) {
  Registry& r = R();
  for (TemporarySlot& t : r.temporaries)
    if (!t.inUse && t.width == w && t.height == h) {
      t.inUse = true;
      return t.handle;
    }
  TextureHandle handle = CreateRenderTexture(w, h);
  if (handle == kNoTexture) return kNoTexture;
  r.temporaries.push_back({handle, w, h, true});
  return handle;
}

// Only marks the slot as free; the texture stays alive for the next request of its size until it
// is destroyed. A handle that isn't in the pool is ignored.
void Textures::ReleaseTemporary(TextureHandle h) {
  for (TemporarySlot& t : R().temporaries)
    if (t.handle == h) t.inUse = false;
}

}  // namespace juggle
