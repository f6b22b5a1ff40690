#pragma once
// The render system: a window (or, headless, an offscreen picture drawn by SDL's software renderer, which
// gives the same pixels on every machine), the scene picture and the UI pass.
//
// Per frame:
//   BeginFrame  – window events pumped into Input (then Input::BeginFrame); the screen size kept in step with
//                 the window's drawable size (headless: the offscreen picture follows Screen::SetSize).
//                 Escape raises Input::backPressed (with no listener the app quits), F11 toggles fullscreen,
//                 F12 takes a screenshot.
//   RenderScene – the scene texture is cleared to the scene camera's background colour and the camera picture
//                 of the background source is drawn into it, aspect-filled; then it is copied to the screen.
//                 After-render hooks that run next can read it: SceneTexture(), or Textures::Blit(0, target).
//   RenderUi    – the drawables of active objects, in draw order (see drawable.h), through the UI camera.
//   EndFrame    – a due screenshot is written, then the frame is presented (windowed).
//
// A window is opened unless the engine runs headless, no display is there (SDL_VIDEODRIVER unset and neither
// DISPLAY nor WAYLAND_DISPLAY set, or SDL_VIDEODRIVER is dummy or offscreen), or the window can't be created.
// One render system per engine; main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/render/background_source.h"
#include "platform/render/texture.h"

namespace juggle {

struct RenderOptions {
  int width = 540;  // window (or offscreen picture) size in pixels; portrait by default
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  bool forceHeadless = false;  // offscreen even when the engine is not headless
  bool quitOnBack = true;      // Escape with no backPressed listener quits
  std::string title = "Juggle";
  std::string screenshotFolder;  // F12 screenshots; empty: the data folder, else the working folder
  Color backgroundColor{0.1f, 0.12f, 0.15f, 1};  // when no scene camera gives one
  // Headless only: draw a frame only when something reads its pixels (a screenshot due, or a reader set with
  // SetPixelsRead), so that a run nobody looks at does not pay for pictures.
  bool drawOnlyWhenRead = false;
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(RenderOptions options = {});
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The render system of the current engine, if it has one.
  static RenderSystem* Current();

  bool isHeadless() const;
  bool isFullscreen() const;
  // Whether presenting a frame waits for the display (a window whose renderer has vsync).
  bool displayPaced() const;
  void ToggleFullscreen();

  // Where the camera picture comes from (not owned; nullptr: the plain background colour).
  void SetBackgroundSource(IBackgroundSource* source);
  // The camera picture drawn in this frame's scene pass (version 0: none).
  struct DrawnPicture {
    std::uint64_t version = 0;
    bool live = false;
    double captured = 0;
  };
  DrawnPicture LastPicture() const;
  // Tells the background source that the picture of this version went to the vision plug-in.
  void PictureTaken(std::uint64_t version);
  // The scene picture (screen size) of the current frame, readable from the after-render hooks on.
  TextureHandle SceneTexture() const;

  // Writes the screen to a PNG file at the end of the frame: this frame (frame 0) or the given frame number
  // (Time::frameCount()). A later request replaces an earlier one.
  void RequestScreenshot(std::string path, std::uint64_t atFrame = 0);
  bool screenshotPending() const;
  // Screenshots written and failed so far (a failure is also logged with its reason).
  std::uint64_t screenshotsWritten() const;
  std::uint64_t screenshotsFailed() const;
  // The screen as it stands (after RenderUi: the finished frame), 8-bit RGBA, opaque, top row first.
  bool ReadScreenPixels(std::vector<std::uint8_t>& rgba) const;

  // Draw calls of the last UI pass.
  int drawCalls() const;

  // Whether something reads every frame's pixels (a vision back end that looks at the camera pictures);
  // with drawOnlyWhenRead, frames are then drawn again.
  void SetPixelsRead(bool read);
  // Whether the current frame is drawn (after BeginFrame). Always true with a window.
  bool drawingThisFrame() const;
  std::uint64_t framesDrawn() const;

  void BeginFrame() override;
  void RenderScene() override;
  void RenderUi() override;
  void EndFrame() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

// Shows a message in a small window of its own (used when the game cannot start in its window). False when no
// display can show it.
bool ShowErrorWindow(const std::string& title, const std::string& text);

// Whether a window can be opened: on a desktop a display is set (DISPLAY or WAYLAND_DISPLAY) and SDL is not
// told to stay offscreen; in a browser the page has a document to draw in.
bool WindowSystemAvailable();

// Prepares the process's environment for the window, before any thread of the process starts (it may set
// environment variables); a variable the player set is never changed.
//  - The game reads no typed text, only keys: the X input method SDL opens gets an empty compose table
//    (XCOMPOSEFILE=/dev/null) instead of the locale's, whose parse was over a tenth of a start. Key events
//    arrive as before; a game that takes typed text must drop this.
//  - Where no session bus can be found (DBUS_SESSION_BUS_ADDRESS unset and no $XDG_RUNTIME_DIR/bus), SDL's
//    look for one would fork the process to run dbus-launch --autolaunch, which starts a bus daemon of its
//    own for the display, or fails where none is installed, at every start: DBUS_SESSION_BUS_ADDRESS is set
//    to "disabled:" instead. Nothing the game uses goes over a bus that nobody else is on.
void PrepareWindowSystem();

}  // namespace juggle
