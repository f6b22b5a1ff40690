/*
 * Turns rectangles given in world units or screen pixels into SDL draws for the UI pass. DrawQuad
 * projects a transform's rectangle through the ScreenMapping and hands it to DrawScreenQuad, which
 * culls, tints, rounds to whole pixels and then chooses how to draw. Upright quads are plain
 * copies; turned or flipped ones become two triangles on the software renderer and a rotated copy
 * on others. The mapping is taken once, when the Canvas is made, so a changed camera or screen
 * size needs a new Canvas.
 */
#include "platform/render/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/camera.h"
#include "platform/engine/screen.h"
#include "platform/render/render_backend.h"

namespace juggle {
namespace {

// Clamping comes first, so that a colour above 1 saturates instead of wrapping round; 0.5 becomes
// 128.
std::uint8_t Channel(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<std::uint8_t>(v * 255.f + 0.5f);
}

// Halves go up for negative values too (-1.5 gives -1, where std::round gives -2), so rounding
// keeps its direction across the screen's left and top edges.
int RoundPx(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Whether the renderer draws in software (asked once per renderer).
bool IsSoftware(SDL_Renderer* r) {
  static SDL_Renderer* known = nullptr;
  static bool software = false;
  if (r != known) {
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    known = r;
  }
  return software;
}

}  // namespace

ScreenMapping ScreenMapping::FromUiCamera() {
  ScreenMapping m;
  m.screenWidth = static_cast<float>(Screen::width());
  m.screenHeight = static_cast<float>(Screen::height());
  float ortho = 1.f;
  if (const Camera* cam = Camera::FirstWithRole(Camera::Role::Ui)) {
    const Vec3 p = cam->transform().position();
    m.cameraPosition = {p.x, p.y};
    // A size of zero or below would give an infinite or negative scale, so it counts as 1. With a
    // height of 960 and size 1, a unit is 480 pixels.
    ortho = cam->orthographicSize > 1e-6f ? cam->orthographicSize : 1.f;
  }
  m.pixelsPerUnit = m.screenHeight / (2.f * ortho);
  return m;
}

// The y axis turns over here: on a 540 x 960 screen at 480 pixels per unit, with the camera at the
// origin, (0.5, 0.5) lands at (510, 240).
Vec2 ScreenMapping::WorldToScreen(Vec3 w) const {
  return {(w.x - cameraPosition.x) * pixelsPerUnit + screenWidth / 2,
          screenHeight / 2 - (w.y - cameraPosition.y) * pixelsPerUnit};
}

Vec3 ScreenMapping::ScreenToWorld(Vec2 s, float z) const {
  return {cameraPosition.x + (s.x - screenWidth / 2) / pixelsPerUnit,
          cameraPosition.y + (screenHeight / 2 - s.y) / pixelsPerUnit, z};
}

void Canvas::DrawQuad(const Transform& t, const Rect& local, TextureHandle texture, const Rect& texels,
                      Color color, bool flipX, bool flipY) {
  const Vec3 scale = t.lossyScale();
  const float w = std::fabs(local.width * scale.x) * m_Mapping.pixelsPerUnit;
  const float h = std::fabs(local.height * scale.y) * m_Mapping.pixelsPerUnit;
  if (w < 0.01f || h < 0.01f) return;
  const Vec2 c =
      m_Mapping.WorldToScreen(t.TransformPoint({local.x + local.width / 2, local.y + local.height / 2, 0}));
  const float angle = t.rotation().AngleZDegrees();
  // The size above has lost its sign, so a negative scale comes back as a flip; together with a
  // flip the caller asked for, the two cancel out.
  DrawScreenQuad({c.x - w / 2, c.y - h / 2, w, h}, texture, texels, color, angle, flipX != (scale.x < 0),
                 flipY != (scale.y < 0));
}

void Canvas::DrawScreenQuad(const Rect& px, TextureHandle texture, const Rect& texels, Color color,
                            float angleDeg, bool flipX, bool flipY) {
  // About the alpha that Channel still rounds down to 0 (half of 1/255 is 0.00196), so nothing
  // visible is lost.
  if (color.a <= 0.002f) return;
  SDL_Renderer* r = render_backend::Renderer();
  if (!r) return;
  // Cull what lies wholly outside the screen (the half diagonal covers any rotation).
  const float cx = px.x + px.width / 2, cy = px.y + px.height / 2;
  // A turned 30 x 40 quad reaches at most 25 pixels from its centre, whatever the angle.
  const float reach = angleDeg == 0 ? 0.f : std::sqrt(px.width * px.width + px.height * px.height) / 2;
  const float rx = angleDeg == 0 ? px.width / 2 : reach, ry = angleDeg == 0 ? px.height / 2 : reach;
  if (cx + rx < 0 || cy + ry < 0 || cx - rx > m_Mapping.screenWidth || cy - ry > m_Mapping.screenHeight)
    return;

  if (texture == kNoTexture) texture = Textures::White();
  SDL_Texture* tex = render_backend::Native(texture);
  if (!tex) return;
  // The tint is state of the texture, which several quads may share, so each draw sets it again.
  SDL_SetTextureColorMod(tex, Channel(color.r), Channel(color.g), Channel(color.b));
  SDL_SetTextureAlphaMod(tex, Channel(color.a));

  // Whole pixels: an unscaled picture then lands 1:1 on the screen.
  const int x0 = RoundPx(px.x), y0 = RoundPx(px.y);
  // Both edges are rounded and the size is their difference, so quads that share an edge leave no
  // gap: x 10.4 with width 20.4 covers pixels 10 to 31. A sliver whose edges round to the same
  // pixel is dropped below.
  SDL_Rect dst{x0, y0, RoundPx(px.x + px.width) - x0, RoundPx(px.y + px.height) - y0};
  if (dst.w <= 0 || dst.h <= 0) return;
  SDL_Rect src;
  const SDL_Rect* srcp = nullptr;
  if (texels.width > 0 && texels.height > 0) {
    src = {RoundPx(texels.x), RoundPx(texels.y), std::max(1, RoundPx(texels.width)),
           std::max(1, RoundPx(texels.height))};
    srcp = &src;
  }
  // Angles in eighths of a degree: a rounding error in the transform does not turn an upright quad.
  const double sdlAngle = -std::round(static_cast<double>(angleDeg) * 8.0) / 8.0;
  const bool rotated = std::fmod(std::fabs(sdlAngle), 360.0) > 1e-6;
  if (!rotated && !flipX && !flipY) {
    // The software renderer scales the whole quad before it clips: a quad far larger than the screen (a
    // backdrop) is cut to the screen first, with the matching part of the texture.
    const SDL_Rect screen{0, 0, static_cast<int>(m_Mapping.screenWidth),
                          static_cast<int>(m_Mapping.screenHeight)};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&dst, &screen, &visible)) return;
    if ((visible.w != dst.w || visible.h != dst.h) && dst.w > 2 * screen.w + 2 && dst.h > 0) {
      SDL_Rect full = srcp ? src : SDL_Rect{0, 0, 0, 0};
      if (!srcp) SDL_QueryTexture(tex, nullptr, nullptr, &full.w, &full.h);
      // Texture pixels per screen pixel. A 100 pixel wide texture drawn 2160 wide from x = -810 on
      // a 540 wide screen has 810 columns cut at the left, so the part starts at texel 37 and is
      // 25 wide.
      const double sx = static_cast<double>(full.w) / dst.w, sy = static_cast<double>(full.h) / dst.h;
      src = {full.x + static_cast<int>((visible.x - dst.x) * sx),
             full.y + static_cast<int>((visible.y - dst.y) * sy),
             std::max(1, static_cast<int>(std::lround(visible.w * sx))),
             std::max(1, static_cast<int>(std::lround(visible.h * sy)))};
      srcp = &src;
      dst = visible;
    }
    int tw = 0, th = 0;
    if (srcp == nullptr) SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // CopyScaled is tried only for a scaled copy in software; when it returns false it has drawn
    // nothing, so the quad is still drawn once.
    const bool scaled = srcp ? (srcp->w != dst.w || srcp->h != dst.h) : (tw != dst.w || th != dst.h);
    if (!scaled || !IsSoftware(r) || !render_backend::CopyScaled(texture, srcp, dst))
      SDL_RenderCopy(r, tex, srcp, &dst);
  } else if (IsSoftware(r)) {
    // The software renderer's turned or flipped copy makes a temporary surface for each draw; two textured
    // triangles turn the quad in place with no allocation (the tint goes with the corners).
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (tw <= 0 || th <= 0) return;
    const SDL_Rect s = srcp ? src : SDL_Rect{0, 0, tw, th};
    float u0 = static_cast<float>(s.x) / static_cast<float>(tw);
    float u1 = static_cast<float>(s.x + s.w) / static_cast<float>(tw);
    float v0 = static_cast<float>(s.y) / static_cast<float>(th);
    float v1 = static_cast<float>(s.y + s.h) / static_cast<float>(th);
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const double radians = sdlAngle * 3.14159265358979323846 / 180.0;
    // With y pointing down, this rotation turns clockwise for a positive angle, as
    // SDL_RenderCopyEx does, so both branches share sdlAngle.
    const auto c = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
    const float hw = static_cast<float>(dst.w) / 2, hh = static_cast<float>(dst.h) / 2;
    const float mx = static_cast<float>(dst.x) + hw, my = static_cast<float>(dst.y) + hh;
    const SDL_Color tint{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    const float ox[4] = {-hw, hw, hw, -hw}, oy[4] = {-hh, -hh, hh, hh};
    const float tu[4] = {u0, u1, u1, u0}, tv[4] = {v0, v0, v1, v1};
    SDL_Vertex corners[4];
    for (int k = 0; k < 4; ++k)
      corners[k] = {{mx + ox[k] * c - oy[k] * sn, my + ox[k] * sn + oy[k] * c}, tint, {tu[k], tv[k]}};
    static constexpr int kTriangles[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, tex, corners, 4, kTriangles, 6);
  } else {
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyEx(r, tex, srcp, &dst, sdlAngle, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  // Quads that were culled or rounded away returned earlier and are not counted.
  ++m_DrawCalls;
}

}  // namespace juggle
