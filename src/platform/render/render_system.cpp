/*
 * Opens a window or an offscreen software surface, feeds window events to Input and draws each
 * frame in two passes. BeginFrame pumps events, settles the size and decides whether the frame is
 * drawn at all; RenderScene fills the scene texture with the background and the source's picture
 * and copies it to the screen. RenderUi then walks the object tree and draws the sorted drawables
 * on top, and EndFrame takes a due screenshot before presenting. The calls must come in that
 * order, since the later ones rely on the decision, size and renderer kept in Impl. The
 * constructor and destructor save and restore the render backend's shared renderer.
 */
#include "platform/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
// The page's side (src/platform/web/juggle_lib.js): whether there is a document to draw in (not Node.js).
extern "C" int juggle_web_has_document();
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera/picture_reader.h"
#include "platform/engine/camera.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/render/drawable.h"
#include "platform/render/render_backend.h"
#include "platform/storage/safe_file.h"

namespace juggle {
namespace {

// One drawable of the current UI pass with its inherited tint already multiplied out. The pointer
// is borrowed from the object tree, so Collect rebuilds the list for each pass.
struct DrawItem {
  Drawable* drawable;
  int order;
  int sequence;
  Color tint;
};

// A node still to be visited by Collect, with the tint product of its ancestors but not yet its
// own.
struct StackEntry {
  Transform* transform;
  Color tint;
};

// An SDL_VIDEODRIVER that is set decides alone: any driver but the two without a display counts,
// even if DISPLAY is unset. Otherwise one of the two display variables must be set and not empty.
bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return WindowSystemAvailable();
#endif
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) {
    const std::string_view d(driver);
    return d != "dummy" && d != "offscreen";
  }
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The range cases add an offset, so KeyCode must list its letters, digits and function keys
// consecutively and in the same order as SDL. Keys without a counterpart give None, which
// PumpEvents drops.
KeyCode MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
    // Android's back key arrives as Escape, so BeginFrame treats both as the same request to go
    // back.
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    default:
      return KeyCode::None;
  }
}

// Buttons beyond these three give -1, and PumpEvents ignores them.
int MapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

struct RenderSystem::Impl {
  RenderOptions options;
  bool headless = true;
  bool fullscreen = false;
  int windowedW = 0, windowedH = 0;  // the window's size before it went full screen
  bool vsync = false;                // the window's renderer waits for the display when it presents
  bool videoInit = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // the offscreen picture of a headless run
  int width = 0, height = 0;
  TextureHandle scene = kNoTexture;
  // Borrowed: it is never deleted here, so whoever sets it must keep it alive until it is
  // replaced.
  IBackgroundSource* source = nullptr;
  // Belongs to the renderer, so it has to be destroyed before the renderer is.
  SDL_Texture* picture = nullptr;
  int pictureW = 0, pictureH = 0;
  // The size whose texture could not be made: reported once, then such a picture is not drawn.
  int refusedW = 0, refusedH = 0;
  // The version the picture texture holds; it means something only while pictureValid is true.
  std::uint64_t pictureVersion = 0;
  RenderSystem::DrawnPicture drawn;  // the picture of this frame's scene pass
  bool pictureValid = false;
  bool pictureMirrored = false;
  bool pictureSoftware = false;
  // The software renderer's scaled picture (see ScalePicture): the source size it was sampled for, where
  // each screen column and row samples the picture, and two source rows scaled across.
  int scaledFromW = 0, scaledFromH = 0;
  std::vector<std::int32_t> colFirst, colSecond, rowFirst, rowSecond;
  std::vector<std::uint16_t> colWeight, rowWeight;
  std::vector<std::uint32_t> scaledRows[2];
  std::string screenshotPath;
  // 0 means the next chance; otherwise the first drawn frame with this number or a later one.
  std::uint64_t screenshotFrame = 0;
  bool screenshotPending = false;
  std::uint64_t screenshotsWritten = 0;
  std::uint64_t screenshotsFailed = 0;
  int drawCalls = 0;
  // The caller's notice that it reads pixels, which makes a headless run draw even with
  // drawOnlyWhenRead.
  bool pixelsRead = false;
  bool drawing = true;
  std::uint64_t framesDrawn = 0;
  std::vector<DrawItem> items;
  std::vector<StackEntry> stack;
  // The renderer and scene texture of a render system that was live when this one started (another engine
  // of the process); given back when this one closes.
  SDL_Renderer* previousRenderer = nullptr;
  TextureHandle previousScene = kNoTexture;

  bool OpenWindow();
  bool OpenOffscreen(int w, int h);
  void CloseOffscreen();
  void SyncSize();
  void EnsureSceneTexture();
  void PumpEvents();
  void DrawPicture();
  void ScalePicture(const PictureView& view, int rowFrom, int rowTo);
  void Collect(int cullingMask);
  void TakeScreenshot();
  // Encodes the shot and writes it (checked); false, with an error line, when it could not be written.
  bool SavePng(SDL_Surface* shot);
  std::string DefaultScreenshotPath() const;
};

// Returns false with neither window nor renderer left over, so that the constructor can go on
// headless. videoInit stays set even then, and the destructor closes the video system by it.
bool RenderSystem::Impl::OpenWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Debug::LogWarning(
        Format("The video system couldn't start ({0}): running without a window", SDL_GetError()));
    return false;
  }
  videoInit = true;
  // With high DPI allowed, the output can have more pixels than the window has units; PumpEvents
  // scales mouse positions for that reason.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.width, options.height, flags);
  if (!window) {
    Debug::LogWarning(
        Format("The window couldn't be created ({0}): running without a window", SDL_GetError()));
    return false;
  }
  // A software renderer on a window draws into the window's surface, which SDL would otherwise present
  // through an OpenGL renderer of its own: opening the GL driver for that costs more than the whole rest of
  // the start-up. Asked for software (SDL_RENDER_DRIVER=software), or falling back to it, the surface goes
  // to the display directly. (A hint set in the environment still wins.)
  const auto directSurface = [] {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  };
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      driver && std::string_view(driver) == "software")
    directSurface();
  Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  renderer = SDL_CreateRenderer(window, -1, rflags);
  if (!renderer) {
    // The hint has to be in place before the software renderer takes the window's surface, hence
    // the call ahead of the second attempt.
    directSurface();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!renderer) {
    Debug::LogWarning(Format("No renderer for the window ({0}): running without a window", SDL_GetError()));
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  fullscreen = options.fullscreen;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  // SDL's software renderer reports the vsync it was asked for but presents at once (on X11 nothing waits
  // for the display): the game keeps to its frame rate itself there, or a window would spin at hundreds of
  // frames a second.
  vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  Debug::Log(Format("Window {0} x {1} opened (renderer {2})", options.width, options.height,
                    info.name ? info.name : "?"));
  return true;
}

// Either both the surface and its renderer exist afterwards or neither does. The size is recorded
// only on success, and a missing renderer makes SyncSize try again.
bool RenderSystem::Impl::OpenOffscreen(int w, int h) {
  surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    Debug::LogError(
        Format("The offscreen picture of {0} x {1} couldn't be created: {2}", w, h, SDL_GetError()));
    return false;
  }
  renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    Debug::LogError(Format("The software renderer couldn't be created: {0}", SDL_GetError()));
    SDL_FreeSurface(surface);
    surface = nullptr;
    return false;
  }
  width = w;
  height = h;
  return true;
}

// Frees in order of dependence: the picture texture and the backend's texture copies belong to the
// renderer, and the software renderer draws into the surface, so the surface goes last. The
// destructor calls this for a window's renderer too; surface is null then.
void RenderSystem::Impl::CloseOffscreen() {
  if (picture) SDL_DestroyTexture(picture);
  picture = nullptr;
  pictureValid = false;
  render_backend::SetRenderer(nullptr);
  if (renderer) SDL_DestroyRenderer(renderer);
  renderer = nullptr;
  if (surface) SDL_FreeSurface(surface);
  surface = nullptr;
}

void RenderSystem::Impl::SyncSize() {
  // The backend's renderer is shared by the process, and another render system may have put its
  // own there.
  if (renderer && render_backend::Renderer() != renderer) render_backend::SetRenderer(renderer);
  if (headless) {
    // Size flows in opposite directions: a headless run follows what Screen was set to, while a
    // window's output size is written to Screen.
    const int w = Screen::width(), h = Screen::height();
    if (w == width && h == height && renderer) return;
    // The software renderer draws into one surface: a new size takes a new surface and renderer.
    CloseOffscreen();
    if (OpenOffscreen(w, h)) render_backend::SetRenderer(renderer);
    return;
  }
  int w = 0, h = 0;
  // An output of zero size is ignored and the last good size kept, so no texture is made without
  // pixels and no scale divides by zero.
  if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0 && (w != width || h != height)) {
    width = w;
    height = h;
    Screen::SetSize(w, h);
    // The whole new output is drawn on: without a window manager's resize event (full screen under a bare X
    // server) the renderer would keep the old viewport and leave the rest black.
    SDL_RenderSetViewport(renderer, nullptr);
  }
}

// Makes the scene texture again whenever the output size has changed, so that its copy to the
// screen stays 1:1. The old contents are lost, which does not matter because RenderScene clears
// and redraws the texture.
void RenderSystem::Impl::EnsureSceneTexture() {
  if (scene != kNoTexture && Textures::Width(scene) == width && Textures::Height(scene) == height) return;
  if (scene != kNoTexture) Textures::Destroy(scene);
  scene = Textures::CreateRenderTexture(width, height);
  render_backend::SetSceneTexture(scene);
}

void RenderSystem::Impl::PumpEvents() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  // Mouse events come in window units and the game works in output pixels: with a window 540 units
  // wide and an output of 1080, x = 100 becomes 200.
  const float sx = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.f;
  const float sy = wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1.f;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Debug::Log("Window closed: quitting");
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          Input::InjectFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          Input::InjectFocus(false);
#ifdef __EMSCRIPTEN__
        // A page that is hidden (another tab, the phone's screen off) pauses as a window losing focus does.
        else if (e.window.event == SDL_WINDOWEVENT_HIDDEN)
          Input::InjectFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_SHOWN)
          Input::InjectFocus(true);
#endif
        break;
      case SDL_MOUSEMOTION:
        // Mouse events that SDL makes up from touches are left out here and below, or a finger
        // would act as touch and pointer at once.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::InjectPointerMove(
              {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID) {
          const int b = MapButton(e.button.button);
          if (b >= 0)
            Input::InjectPointerButton(
                b, e.type == SDL_MOUSEBUTTONDOWN,
                {static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy});
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        // The finger id is cut to 31 bits so that it fits a non-negative int. Touch positions run
        // from 0 to 1 across the window, so they are multiplied by the output size rather than by
        // sx and sy.
        Input::InjectTouch(
            static_cast<int>(e.tfinger.fingerId & 0x7fffffff), phase,
            {e.tfinger.x * static_cast<float>(width), e.tfinger.y * static_cast<float>(height)});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key gives one press and one release.
        if (e.key.repeat == 0) {
          const KeyCode k = MapKey(e.key.keysym.sym);
          if (k != KeyCode::None) Input::InjectKey(k, e.type == SDL_KEYDOWN);
        }
        break;
      default:
        break;
    }
  }
}

namespace {

// One channel-wise blend of two packed pixels, w in [0, 256] towards b (two channels at a time).
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  // The weights add up to 256, so a channel reaches at most 255 * 256 = 65280 and never spills
  // into its neighbour 16 bits up. Blending 0 with 255 at w = 128 gives 32640 >> 8 = 127.
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0x00ff00ffu) * v + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
  // Alpha and green are shifted down before the multiplication, so the products already stand in
  // their own bytes and only the fractions are masked off.
  const std::uint32_t ag = (((a >> 8) & 0x00ff00ffu) * v + ((b >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

inline std::uint32_t Load32(const std::uint8_t* p) {
  // memcpy, because the picture's rows need not be aligned to 4 bytes.
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// 8-bit RGBA in memory (0xAABBGGRR read as a little-endian word) to ARGB8888.
inline std::uint32_t SwapRedBlue(std::uint32_t v) {
  // Alpha and green stay in place: 0xFF332211 becomes 0xFF112233.
  return (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
}

// Where output pixel i of n, spanning the source's size from `offset`, samples the source (linear filter,
// pixel centres): the two source pixels and the weight of the second in [0, 256].
void SampleSpan(int n, int offset, int dstSize, int srcSize, bool mirror, std::vector<std::int32_t>& first,
                std::vector<std::int32_t>& second, std::vector<std::uint16_t>& weight) {
  // The offset is where the scaled picture starts on the screen, negative when it overhangs. Going
  // from 4 pixels to 8 at offset 0, output 1 gives u = 1.5 * 0.5 - 0.5 = 0.25, which means pixels
  // 0 and 1 with weight 64 for the second.
  first.resize(static_cast<std::size_t>(n));
  second.resize(static_cast<std::size_t>(n));
  weight.resize(static_cast<std::size_t>(n));
  const double step = static_cast<double>(srcSize) / static_cast<double>(dstSize);
  for (int i = 0; i < n; ++i) {
    const double u = (static_cast<double>(i - offset) + 0.5) * step - 0.5;
    int s0 = static_cast<int>(std::floor(u));
    int w = static_cast<int>(std::lround((u - s0) * 256.0));
    // A fraction just under 1 rounds to 256; it becomes the next pixel with weight 0, which also
    // lets ScalePicture copy such a row instead of blending.
    if (w >= 256) {
      ++s0;
      w = 0;
    }
    // Taken before the clamp: for u = -0.25, s0 is -1 and s1 is 0, and both end on pixel 0. Taken
    // afterwards, s1 would be 1 and mix the second pixel into the border.
    int s1 = s0 + 1;
    s0 = std::clamp(s0, 0, srcSize - 1);
    s1 = std::clamp(s1, 0, srcSize - 1);
    // Only the indices are mirrored; the weights still belong to the same pair. This works because
    // the picture is centred on the screen, so its cut is the same on both sides.
    if (mirror) {
      s0 = srcSize - 1 - s0;
      s1 = srcSize - 1 - s1;
    }
    first[static_cast<std::size_t>(i)] = s0;
    second[static_cast<std::size_t>(i)] = s1;
    weight[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(w);
  }
}

}  // namespace

// The software renderer: the picture is scaled (aspect fill, linear), mirrored and converted in one pass
// straight into a screen-sized streaming texture, when a new picture comes (only the rows a changed part
// reaches); the frame then copies it 1:1. SDL's own scaled copy would filter the whole screen every frame.
void RenderSystem::Impl::ScalePicture(const PictureView& view, int rowFrom, int rowTo) {
  // rowFrom and rowTo are source rows, the end not included. Output rows that sample none of them
  // are not written, so they must still hold the picture drawn before. The sampling tables must
  // already fit this picture's size and the screen.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) != 0) return;
  auto* out = static_cast<std::uint8_t*>(pixels);
  const std::uint8_t* src = view.rgba;  // rows of 8-bit RGBA, not necessarily aligned to 4 bytes
  const std::size_t srcW = static_cast<std::size_t>(view.width);
  const std::size_t n = static_cast<std::size_t>(width);
  const std::int32_t* __restrict first = colFirst.data();
  const std::int32_t* __restrict second = colSecond.data();
  const std::uint16_t* __restrict weight = colWeight.data();
  int cached[2] = {-1, -1};  // the source rows held in scaledRows[0] and [1], scaled across
  auto across = [&](int row) -> const std::uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (cached[k] == row) return scaledRows[static_cast<std::size_t>(k)].data();
    // An empty slot is used first, then the one with the lower source row. Rows are asked for in
    // rising order, so the lower one is done with: after rows 0 and 1, asking for 2 replaces 0.
    // For the same reason fetching r1 does not overwrite the row just fetched for r0.
    const int k = cached[0] == -1 || (cached[1] != -1 && cached[0] < cached[1]) ? 0 : 1;
    cached[k] = row;
    std::uint32_t* __restrict h = scaledRows[static_cast<std::size_t>(k)].data();
    const std::uint8_t* line = src + static_cast<std::size_t>(row) * srcW * 4;
    // Red and blue are swapped after blending, once for each output pixel instead of once for each
    // of the two samples.
    for (std::size_t x = 0; x < n; ++x)
      h[x] = SwapRedBlue(Blend(Load32(line + 4 * static_cast<std::size_t>(first[x])),
                               Load32(line + 4 * static_cast<std::size_t>(second[x])), weight[x]));
    return h;
  };
  for (int y = 0; y < height; ++y) {
    const auto yi = static_cast<std::size_t>(y);
    const int r0 = rowFirst[yi], r1 = rowSecond[yi];
    // An output row counts as touched if either of its two samples lies in the range. For source
    // rows 10 to 19, one that blends 9 and 10 is redrawn and one that blends 20 and 21 is not.
    if (std::max(r0, r1) < rowFrom || std::min(r0, r1) >= rowTo) continue;
    const std::uint32_t* __restrict a = across(r0);
    const std::uint32_t* __restrict b = across(r1);
    auto* __restrict o = reinterpret_cast<std::uint32_t*>(out + yi * static_cast<std::size_t>(pitch));
    const std::uint32_t w = rowWeight[yi];
    // With weight 0 the second row adds nothing, so the first is copied unchanged.
    if (w == 0) {
      std::memcpy(o, a, n * 4);
    } else {
      // Byte-wise, so that the compiler blends many channels at once.
      const auto* __restrict ab = reinterpret_cast<const std::uint8_t*>(a);
      const auto* __restrict bb = reinterpret_cast<const std::uint8_t*>(b);
      auto* __restrict ob = reinterpret_cast<std::uint8_t*>(o);
      const auto wb = static_cast<std::uint16_t>(w), wa = static_cast<std::uint16_t>(256 - w);
      const std::size_t bytes = n * 4;
      std::size_t i = 0;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      // Each sum is at most 255 * 256 = 65280, which fits 16 bits only as an unsigned number. The
      // shifts below must therefore be logical; an arithmetic one would smear the top bit of
      // bright channels.
      const __m128i va = _mm_set1_epi16(static_cast<short>(wa)), vb = _mm_set1_epi16(static_cast<short>(wb));
      for (; i + 16 <= bytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ab + i));
        const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bb + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), va),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(z, zero), vb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), va),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(z, zero), vb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ob + i), _mm_packus_epi16(lo, hi));
      }
#endif
      // Finishes the bytes left over from blocks of 16, or the whole row without SSE2, with the
      // same truncating shift, so both ways give equal pixels.
      for (; i < bytes; ++i) ob[i] = static_cast<std::uint8_t>((ab[i] * wa + bb[i] * wb) >> 8);
    }
  }
  SDL_UnlockTexture(picture);
}

void RenderSystem::Impl::DrawPicture() {
  if (!source) return;
  PictureView view;
  // Cleared before the fetch, so that LastPicture reports nothing for a frame in which the source
  // has no picture.
  drawn = {};
  if (!source->Fetch(view) || !view.rgba || view.width <= 0 || view.height <= 0) return;
  drawn = {view.version, view.live, view.captured};
  // Aspect fill: the picture covers the whole screen, centred, its overflow cut.
  const float scale = std::max(static_cast<float>(width) / static_cast<float>(view.width),
                               static_cast<float>(height) / static_cast<float>(view.height));
  const int dw = static_cast<int>(std::lround(static_cast<float>(view.width) * scale));
  const int dh = static_cast<int>(std::lround(static_cast<float>(view.height) * scale));
  const SDL_Rect dst{(width - dw) / 2, (height - dh) / 2, dw, dh};

  SDL_RendererInfo info{};
  const bool software =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Software: a screen-sized texture holding the picture as drawn. Accelerated: the picture's own size in
  // its own byte order (RGBA), uploaded as it is; the renderer scales and mirrors.
  const int texW = software ? width : view.width, texH = software ? height : view.height;
  const Uint32 format = software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
  // In software the texture has the screen's size, so a new picture size would not show in it; the
  // size the tables were sampled for is compared as well.
  if (!picture || texW != pictureW || texH != pictureH || software != pictureSoftware ||
      (software && (view.width != scaledFromW || view.height != scaledFromH))) {
    // A size the renderer refused once is not tried (nor reported) again at every frame.
    if (!picture && texW == refusedW && texH == refusedH) return;
    if (picture) SDL_DestroyTexture(picture);
    picture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, texW, texH);
    if (!picture) {
      Debug::LogError(
          Format("The camera picture texture of {0} x {1} couldn't be created: {2}; pictures of "
                 "that size are not shown",
                 texW, texH, SDL_GetError()));
      refusedW = texW;
      refusedH = texH;
      pictureW = pictureH = 0;
      return;
    }
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    // The picture replaces what lies under it, so alpha in the source's pixels has no effect.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    pictureW = texW;
    pictureH = texH;
    pictureSoftware = software;
    // A new texture holds no picture yet, so the next step must fill it whole and not just a
    // changed part.
    pictureValid = false;
    if (software) {
      scaledFromW = view.width;
      scaledFromH = view.height;
      pictureMirrored = view.mirror;
      // With the example above, column 0 lies 370 pixels into the scaled picture: u = 370.5 * 0.5
      // - 0.5 = 184.75, so it blends source columns 184 and 185 with weight 192.
      SampleSpan(width, dst.x, dw, view.width, view.mirror, colFirst, colSecond, colWeight);
      SampleSpan(height, dst.y, dh, view.height, false, rowFirst, rowSecond, rowWeight);
      for (auto& row : scaledRows) row.assign(static_cast<std::size_t>(width), 0u);
    }
  }
  // In software the mirroring is part of the column table and of the stored pixels, so turning it
  // on or off needs a new table and a full redraw. An accelerated renderer mirrors at each draw
  // instead.
  if (software && pictureValid && view.mirror != pictureMirrored) {
    pictureMirrored = view.mirror;
    SampleSpan(width, dst.x, dw, view.width, view.mirror, colFirst, colSecond, colWeight);
    pictureValid = false;
  }
  // The changed part is enough only on top of exactly the version it was measured from. If the
  // texture holds 7, a picture 8 based on 7 is patched in; a picture 9 based on 8 is taken whole,
  // because the changes of 8 were not seen.
  const bool onlyPart = pictureValid && view.dirtyBase != 0 && view.dirtyBase == pictureVersion &&
                        view.version != pictureVersion;
  if (onlyPart) {
    // Only a part changed (the simulated shoes moved): that part is taken.
    const int x0 = std::clamp(view.dirtyX0, 0, view.width), x1 = std::clamp(view.dirtyX1, 0, view.width);
    const int y0 = std::clamp(view.dirtyY0, 0, view.height), y1 = std::clamp(view.dirtyY1, 0, view.height);
    if (x1 > x0 && y1 > y0) {
      if (software) {
        // Only the rows narrow the work here; each row touched is scaled over its full width.
        ScalePicture(view, y0, y1);
      } else {
        const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
        // The pointer starts at the first changed pixel while the pitch stays that of a whole row:
        // for width 640, x0 = 10 and y0 = 2 it begins at byte (2 * 640 + 10) * 4 = 5160.
        SDL_UpdateTexture(picture, &part,
                          view.rgba + (static_cast<std::size_t>(y0) * static_cast<std::size_t>(view.width) +
                                       static_cast<std::size_t>(x0)) *
                                          4,
                          view.width * 4);
      }
    }
    pictureVersion = view.version;
  } else if (!pictureValid || view.version != pictureVersion) {
    if (software)
      ScalePicture(view, 0, view.height);
    else
      SDL_UpdateTexture(picture, nullptr, view.rgba, view.width * 4);
    pictureVersion = view.version;
    pictureValid = true;
  }
  if (software) {
    // Scaling, cutting and mirroring are already in the texture, so it covers the target 1:1.
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
  } else {
    pictureMirrored = view.mirror;
    SDL_RenderCopyEx(renderer, picture, nullptr, &dst, 0, nullptr,
                     view.mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

// Walks the tree depth first with its own stack and numbers the drawables as it meets them, which
// gives the hierarchy order used to break ties. Without a current engine the list is empty.
void RenderSystem::Impl::Collect(int cullingMask) {
  items.clear();
  Engine* engine = Engine::Current();
  if (!engine) return;
  int sequence = 0;
  for (const auto& object : engine->Objects()) {
    // Only root objects start a walk; the others are reached through their parents, so none is
    // listed twice.
    if (object->transform().parent() || object->IsDestroying() || !object->activeSelf()) continue;
    stack.clear();
    stack.push_back({&object->transform(), Color::White()});
    while (!stack.empty()) {
      StackEntry top = stack.back();
      stack.pop_back();
      GameObject& go = top.transform->gameObject();
      // An inactive or dying object drops its whole subtree, because its children are not pushed.
      if (go.IsDestroying() || !go.activeSelf()) continue;
      Color tint = top.tint;
      // All tints of the object are multiplied in before any drawable is listed, so the order of
      // its components does not matter.
      for (const auto& c : go.components())
        if (const auto* t = dynamic_cast<const Tint*>(c.get()); t && !c->IsDestroying())
          tint = Multiply(tint, t->color);
      // The layer hides only this object's own drawables; its children are still visited, each
      // with its own layer, and still inherit the tint.
      const bool visible = (cullingMask & (1 << (go.layer() & 31))) != 0;
      for (const auto& c : go.components()) {
        auto* d = dynamic_cast<Drawable*>(c.get());
        if (d && visible && !c->IsDestroying() && d->isActiveAndEnabled())
          items.push_back({d, d->sortingOrder, sequence++, tint});
      }
      const auto& children = top.transform->children();
      // Pushed last to first, so the first child is popped first and its whole subtree is numbered
      // before its next sibling.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, tint});
    }
  }
  // std::sort does not keep the order of equal elements, so the sequence number settles equal
  // sorting orders; without it, overlapping drawables could swap from frame to frame.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
}

// The frame number keeps shots of one run apart; frame 120 gives screenshot_120.png. The
// configured folder comes before the persistent data path.
std::string RenderSystem::Impl::DefaultScreenshotPath() const {
  const std::string name = Format("screenshot_{0}.png", Time::frameCount());
  std::string folder =
      options.screenshotFolder.empty() ? Application::persistentDataPath() : options.screenshotFolder;
  // No `folder = "."` on an empty string: GCC 12 at -O3 reports a false -Wrestrict overlap in that assign.
  if (folder.empty()) return "./" + name;
  if (folder.back() != '/') folder.push_back('/');
  folder.append(name);
  return folder;
}

bool RenderSystem::Impl::SavePng(SDL_Surface* shot) {
  // Rows packed for the encoder (the surface's pitch may be wider).
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(shot->w) * shot->h * 3);
  for (int y = 0; y < shot->h; ++y)
    std::memcpy(rows.data() + static_cast<std::size_t>(y) * shot->w * 3,
                static_cast<const std::uint8_t*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch,
                static_cast<std::size_t>(shot->w) * 3);
  std::string png, error;
  // The file is written only once encoding has succeeded, and either failure leaves its reason in
  // error for the message.
  if (!EncodePng(rows.data(), shot->w, shot->h, 3, png, error) ||
      !WriteFileReplacing(screenshotPath, png, error)) {
    Debug::LogError(
        Format("Screenshot '{0}' couldn't be written: {1} (check that the folder exists and is "
               "writable, and that the disk is not full)",
               screenshotPath, error));
    return false;
  }
  return true;
}

// Each request ends in exactly one of the two counters. The pending flag is cleared first, so a
// shot that fails is reported once and not tried again at every frame.
void RenderSystem::Impl::TakeScreenshot() {
  screenshotPending = false;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (!shot) {
    Debug::LogError(Format("Screenshot '{0}' couldn't be taken: {1}", screenshotPath, SDL_GetError()));
    ++screenshotsFailed;
    return;
  }
  // The pixels must come from the screen itself, not from a texture left as the render target.
  SDL_SetRenderTarget(renderer, nullptr);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
    Debug::LogError(
        Format("Screenshot '{0}' couldn't be read from the screen: {1}", screenshotPath, SDL_GetError()));
    ++screenshotsFailed;
  } else if (!SavePng(shot)) {
    ++screenshotsFailed;
  } else {
    ++screenshotsWritten;
    Debug::Log(Format("Screenshot saved to {0}", screenshotPath));
  }
  SDL_FreeSurface(shot);
}

// ---------------------------------------------------------------- RenderSystem

RenderSystem::RenderSystem(RenderOptions options) : m(std::make_unique<Impl>()) {
  m->options = std::move(options);
  // At least one pixel each way, since later code divides by these sizes and makes surfaces of
  // them.
  m->options.width = std::max(1, m->options.width);
  m->options.height = std::max(1, m->options.height);
  m->items.reserve(1024);
  m->stack.reserve(256);
  // Linear filtering for textures created from now on, so it must be set before the first one is
  // made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches reach the game once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Input::Reset();
  // Remembered before anything below replaces them, for the destructor to put back.
  m->previousRenderer = render_backend::Renderer();
  m->previousScene = render_backend::SceneTexture();

  const Engine* engine = Engine::Current();
  const bool wantWindow = !m->options.forceHeadless && engine && !engine->options().headless;
  m->headless = true;
  if (wantWindow) {
    if (!DisplayAvailable())
      Debug::Log("No display found: running headless");
    else if (m->OpenWindow())
      m->headless = false;
  }
  // Reached when headless was asked for, when no display was found and when the window could not
  // be opened; all three go on with the configured size.
  if (m->headless) {
    if (m->window) SDL_DestroyWindow(m->window);
    m->window = nullptr;
    Screen::SetSize(m->options.width, m->options.height);
    m->OpenOffscreen(m->options.width, m->options.height);
  } else {
    // The real output may differ from the size asked for, because of high DPI or full screen, so
    // Screen gets the measured one.
    SDL_GetRendererOutputSize(m->renderer, &m->width, &m->height);
    Screen::SetSize(m->width, m->height);
  }
  render_backend::SetRenderer(m->renderer);
  // Without a renderer the system still exists, but the drawing methods return at once.
  if (m->renderer) m->EnsureSceneTexture();
}

// Textures go before their renderer, the renderer before its window, and the window before the
// video system. The earlier renderer is put back last, because CloseOffscreen sets the backend's
// renderer to null.
RenderSystem::~RenderSystem() {
  if (m->scene != kNoTexture) Textures::Destroy(m->scene);
  m->CloseOffscreen();
  if (m->window) SDL_DestroyWindow(m->window);
  if (m->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  render_backend::SetRenderer(m->previousRenderer);
  render_backend::SetSceneTexture(m->previousScene);
}

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<RenderSystem>() : nullptr;
}

bool RenderSystem::isHeadless() const { return m->headless; }
bool RenderSystem::isFullscreen() const { return m->fullscreen; }
// True when presenting already waits for the display, so the caller need not limit the frame rate
// itself.
bool RenderSystem::displayPaced() const { return !m->headless && m->vsync; }

void RenderSystem::ToggleFullscreen() {
  if (m->headless || !m->window) {
    Debug::Log("Fullscreen is not available without a window");
    return;
  }
  const bool want = !m->fullscreen;
  // Read before the switch, since afterwards the window would report the full screen's size.
  if (want) SDL_GetWindowSize(m->window, &m->windowedW, &m->windowedH);
  if (SDL_SetWindowFullscreen(m->window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Debug::LogWarning(Format("Switching fullscreen failed: {0}", SDL_GetError()));
    return;
  }
  // Back in a window: the size it had (a window manager that does not restore it would leave the full
  // screen's size to a window that is not full screen any more).
  if (!want && m->windowedW > 0 && m->windowedH > 0) SDL_SetWindowSize(m->window, m->windowedW, m->windowedH);
  // Changed only after SDL has agreed, so a failed switch leaves the recorded state as it was.
  m->fullscreen = want;
}

void RenderSystem::SetBackgroundSource(IBackgroundSource* source) {
  m->source = source;
  // Forgets the old source's picture, or LastPicture would offer a version the new source never
  // gave.
  m->drawn = {};
}
RenderSystem::DrawnPicture RenderSystem::LastPicture() const { return m->drawn; }
void RenderSystem::PictureTaken(std::uint64_t version) {
  if (m->source) m->source->OnTaken(version);
}
TextureHandle RenderSystem::SceneTexture() const { return m->scene; }

// There is room for one request: a new one replaces a shot that is still pending, path and frame
// together.
void RenderSystem::RequestScreenshot(std::string path, std::uint64_t atFrame) {
  m->screenshotPath = std::move(path);
  m->screenshotFrame = atFrame;
  m->screenshotPending = true;
}

bool RenderSystem::screenshotPending() const { return m->screenshotPending; }
std::uint64_t RenderSystem::screenshotsWritten() const { return m->screenshotsWritten; }
std::uint64_t RenderSystem::screenshotsFailed() const { return m->screenshotsFailed; }

// Must run after drawing and before EndFrame presents, as a window's back buffer need not keep its
// contents after that. On failure rgba is left as it was.
bool RenderSystem::ReadScreenPixels(std::vector<std::uint8_t>& rgba) const {
  if (!m->renderer) return false;
  const std::size_t n = static_cast<std::size_t>(m->width) * static_cast<std::size_t>(m->height);
  std::vector<std::uint32_t> argb(n);
  // The current target is put back afterwards, so this can be called in the middle of a pass.
  SDL_Texture* previous = SDL_GetRenderTarget(m->renderer);
  SDL_SetRenderTarget(m->renderer, nullptr);
  const int rc =
      SDL_RenderReadPixels(m->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), m->width * 4);
  SDL_SetRenderTarget(m->renderer, previous);
  if (rc != 0) {
    Debug::LogError(Format("Reading the screen failed: {0}", SDL_GetError()));
    return false;
  }
  rgba.resize(n * 4);
  render_backend::ArgbToRgba(argb.data(), rgba.data(), n);
  // The screen counts as opaque, whatever alpha the blending left in the target.
  for (std::size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = 255;
  return true;
}

int RenderSystem::drawCalls() const { return m->drawCalls; }
void RenderSystem::SetPixelsRead(bool read) { m->pixelsRead = read; }
bool RenderSystem::drawingThisFrame() const { return m->drawing; }
std::uint64_t RenderSystem::framesDrawn() const { return m->framesDrawn; }

// Events go to Input before Input::BeginFrame, and the keys are looked at after it. The size is
// settled last, so that the whole frame works with the one just found.
void RenderSystem::BeginFrame() {
  if (!m->headless) m->PumpEvents();
  Input::BeginFrame();
  // Back quits only when the option allows it and nobody listens for it; a single listener takes
  // over the decision.
  if (Input::GetKeyDown(KeyCode::Escape) && m->options.quitOnBack &&
      Input::backPressed().ListenerCount() == 0) {
    Debug::Log("Back pressed: quitting");
    Application::Quit();
  }
  if (Input::GetKeyDown(KeyCode::F11)) ToggleFullscreen();
  if (Input::GetKeyDown(KeyCode::F12)) RequestScreenshot(m->DefaultScreenshotPath());
  m->SyncSize();
  // EndFrame tests the same condition. It is needed here as well, so that a headless run that
  // skips drawing still draws the frame the shot is taken of; an F12 press above asks for frame 0
  // and is due at once.
  const bool screenshotDue =
      m->screenshotPending && (m->screenshotFrame == 0 || m->screenshotFrame <= Time::frameCount());
  // A window draws each frame. A headless run with drawOnlyWhenRead skips those nobody looks at,
  // and the three drawing methods then return early.
  m->drawing = !m->headless || !m->options.drawOnlyWhenRead || m->pixelsRead || screenshotDue;
  if (m->drawing) ++m->framesDrawn;
}

void RenderSystem::RenderScene() {
  if (!m->renderer || !m->drawing) return;
  m->SyncSize();
  m->EnsureSceneTexture();
  // Set every frame, because another render system in the process may have registered its own
  // scene texture.
  render_backend::SetSceneTexture(m->scene);
  SDL_Texture* scene = render_backend::Native(m->scene);
  if (!scene) return;
  Color bg = m->options.backgroundColor;
  // The scene camera's colour wins over the one in the options; it shows wherever the source gives
  // no picture.
  if (const Camera* cam = Camera::FirstWithRole(Camera::Role::Scene)) bg = cam->backgroundColor;
  SDL_SetRenderTarget(m->renderer, scene);
  SDL_SetRenderDrawBlendMode(m->renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m->renderer, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  SDL_RenderClear(m->renderer);
  m->DrawPicture();
  SDL_SetRenderTarget(m->renderer, nullptr);
  // UI draws may have left a tint or blend mode on the scene texture, so all three are reset for a
  // plain opaque copy to the screen.
  SDL_SetTextureBlendMode(scene, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(scene, 255, 255, 255);
  SDL_SetTextureAlphaMod(scene, 255);
  SDL_RenderCopy(m->renderer, scene, nullptr, nullptr);
  // Back to blending for UI elements that draw the scene texture again later in the frame, so that
  // their alpha counts.
  SDL_SetTextureBlendMode(scene, SDL_BLENDMODE_BLEND);
}

void RenderSystem::RenderUi() {
  if (!m->renderer || !m->drawing) return;
  SDL_SetRenderTarget(m->renderer, nullptr);
  const Camera* cam = Camera::FirstWithRole(Camera::Role::Ui);
  // Without a UI camera the mask has every bit set, so all layers are drawn.
  m->Collect(cam ? cam->cullingMask : ~0);
  // Starts the new pass before any drawable is marked, so that those not drawn this time can be
  // told from those that are.
  Drawable::BeginDrawPass();
  Canvas canvas(ScreenMapping::FromUiCamera());
  int index = 0;
  for (const DrawItem& item : m->items) {
    // Marked before drawing, so a drawable keeps its place in the order even if the canvas culls
    // all its quads.
    item.drawable->MarkDrawn(index++);
    item.drawable->Draw(canvas, item.tint);
  }
  m->drawCalls = canvas.drawCalls();
}

// The screenshot is read before presenting, while the finished frame is still in the back buffer.
void RenderSystem::EndFrame() {
  if (!m->renderer || !m->drawing) return;
  if (m->screenshotPending && (m->screenshotFrame == 0 || m->screenshotFrame <= Time::frameCount()))
    m->TakeScreenshot();
  if (!m->headless) SDL_RenderPresent(m->renderer);
}

// Unlike DisplayAvailable, a named driver can only rule a window out here; one of the display
// variables must still be set.
bool WindowSystemAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen"))
    return false;
#ifdef __EMSCRIPTEN__
  return juggle_web_has_document() != 0;
#else
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
}

void PrepareWindowSystem() {
#ifndef __EMSCRIPTEN__
  // The final 0 keeps a value the user has already set, here and below. Xlib reads its compose
  // table from this file, and an empty one spares it the parsing. It has to be set before the
  // video system starts.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string bus = runtime && *runtime ? std::string(runtime) + "/bus" : std::string();
    // Without an address, the usual socket is looked for, such as /run/user/1000/bus. Only if it
    // is absent does the variable get an address that leads nowhere, so that no bus is searched
    // for or started.
    if (bus.empty() || ::access(bus.c_str(), F_OK) != 0) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  }
#endif
}

// Needs no window or render system: the box has no parent, and SDL can show it before it is
// initialised. The call blocks until the user closes the box, and false means the caller has to
// report the error in another way.
bool ShowErrorWindow(const std::string& title, const std::string& text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0) return true;
  Debug::LogWarning(Format("The message window could not be shown: {0}", SDL_GetError()));
  return false;
}

}  // namespace juggle
