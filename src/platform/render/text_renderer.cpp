/*
 * Turns text into an RGBA8 texture with SDL_ttf. Render gets an open font from Font, which locates
 * the file through FindFont and Search, then renders a glyph surface for the body and, if asked
 * for, one for the outline or shadow. Over lays these into a CPU buffer, which goes to Textures.
 * Open fonts, found paths and the reused buffers sit in one process-wide State without a lock, so
 * calls must stay on one thread. SDL_ttf is started by the first Render that has something to
 * draw.
 */
#include "platform/render/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"

namespace juggle {
namespace {

// One open font per file, size and outline width. The outline is a setting of the TTF_Font itself,
// so a separate entry keeps the plain font untouched.
struct FontEntry {
  std::string file;
  int size;
  int outline;
  TTF_Font* font;
};

constexpr std::size_t kMaxFonts = 48;  // a window dragged through many sizes opens many pixel sizes

struct State {
  // Fonts have to be closed while SDL_ttf is still up, so TTF_Quit comes last.
  ~State() {
    for (FontEntry& e : fonts)
      if (e.font) TTF_CloseFont(e.font);
    if (initOk) TTF_Quit();
  }
  bool initTried = false, initOk = false;
  std::map<std::string, std::string, std::less<>> paths;  // file name -> full path ("" = missing)
  std::vector<FontEntry> fonts;      // few: a linear search, and no allocation to look one up
  std::string text;                  // null-terminated copy of the text being rendered
  std::vector<std::uint8_t> pixels;  // composed RGBA
};

State& S() {
  static State s;
  return s;
}

bool EnsureInit() {
  State& s = S();
  if (!s.initTried) {
    // Makes this a single attempt: a failed start is logged once, and later texts just return
    // false.
    s.initTried = true;
    s.initOk = TTF_Init() == 0;
    if (!s.initOk)
      Debug::LogError(Format("The text renderer couldn't start (TTF_Init): {0}", TTF_GetError()));
  }
  return s.initOk;
}

std::string Search(std::string_view fileName) {
  namespace fs = std::filesystem;
  // In order of preference, the first hit wins, so JUGGLE_FONT_DIR overrides the system folders. A
  // variable that is set but empty counts as unset.
  std::vector<fs::path> dirs;
  if (const char* env = std::getenv("JUGGLE_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  dirs.emplace_back("/usr/share/fonts/dejavu");
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.emplace_back(fs::path(xdg) / "fonts");
  if (const char* home = std::getenv("HOME"); home && *home)
    dirs.emplace_back(fs::path(home) / ".local/share/fonts");
  dirs.emplace_back("/usr/local/share/fonts");
  dirs.emplace_back("/usr/share/fonts");
  // The error_code overloads report a missing or unreadable folder here instead of throwing.
  std::error_code ec;
  for (const fs::path& d : dirs) {
    if (fs::is_regular_file(d / fileName, ec)) return (d / fileName).string();
  }
  // Any folder below the font folders (other distributions sort fonts differently).
  for (const char* root : {"/usr/local/share/fonts", "/usr/share/fonts"}) {
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
  }
  return {};
}

TTF_Font* Font(std::string_view file, int size, int outline) {
  State& s = S();
  for (const FontEntry& e : s.fonts)
    if (e.size == size && e.outline == outline && e.file == file) return e.font;
  const std::string& path = TextRenderer::FindFont(file);
  if (path.empty()) return nullptr;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f) {
    Debug::LogError(Format("Font '{0}' couldn't be opened: {1} (reinstall the package fonts-dejavu-core)",
                           path, TTF_GetError()));
  } else if (outline > 0) {
    TTF_SetFontOutline(f, outline);
  }
  if (s.fonts.size() >= kMaxFonts) {  // the oldest goes; fonts are only used while a text is rendered
    // A pointer to this font from an earlier call dies here, so a caller must be done with one
    // font before it asks for another.
    if (s.fonts.front().font) TTF_CloseFont(s.fonts.front().font);
    s.fonts.erase(s.fonts.begin());
  }
  // A null font is stored too, so a failed open is neither repeated nor logged again until its
  // entry is pushed out.
  s.fonts.push_back({std::string(file), size, outline, f});
  return f;
}

int WrapAlign(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlignment::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    default:
      return TTF_WRAPPED_ALIGN_CENTER;
  }
}

// Returns a surface that the caller frees, or null. The colour goes in with alpha 255 because Over
// applies the real alpha; using it here too would fade the text twice.
SDL_Surface* RenderSurface(TTF_Font* font, const std::string& text, bool multiLine, TextAlignment align,
                           const Color& c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  const SDL_Color color{ch(c.r), ch(c.g), ch(c.b), 255};
  if (multiLine) {
    TTF_SetFontWrappedAlign(font, WrapAlign(align));
    // A wrap width of 0 breaks lines only at the line breaks in the text.
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, 0);
  }
  return TTF_RenderUTF8_Blended(font, text.c_str(), color);
}

// Straight-alpha "over" of a glyph surface (ARGB8888) onto the composed RGBA picture at (ox, oy), the
// colour's alpha applied to the glyph coverage.
void Over(std::vector<std::uint8_t>& dst, int dw, int dh, const SDL_Surface* src, int ox, int oy,
          float alpha) {
  for (int y = 0; y < src->h; ++y) {
    const int ty = y + oy;
    if (ty < 0 || ty >= dh) continue;
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                                             static_cast<std::size_t>(y) * src->pitch);
    for (int x = 0; x < src->w; ++x) {
      const int tx = x + ox;
      if (tx < 0 || tx >= dw) continue;
      const std::uint32_t p = row[x];
      const float sa = static_cast<float>(p >> 24) / 255.f * alpha;
      // Skipping empty pixels also keeps oa above zero for the division in mix.
      if (sa <= 0) continue;
      std::uint8_t* d = dst.data() + (static_cast<std::size_t>(ty) * dw + tx) * 4;
      const float da = d[3] / 255.f;
      const float oa = sa + da * (1 - sa);
      const float sr = static_cast<float>((p >> 16) & 255), sg = static_cast<float>((p >> 8) & 255),
                  sb = static_cast<float>(p & 255);
      auto mix = [&](float s, std::uint8_t dc) {
        // Over an empty pixel (da 0) this gives back the glyph colour. White at sa 0.5 over opaque
        // black has oa 1 and gives 255 * 0.5 + 0.5 = 128.
        return static_cast<std::uint8_t>(std::clamp((s * sa + dc * da * (1 - sa)) / oa + 0.5f, 0.f, 255.f));
      };
      d[0] = mix(sr, d[0]);
      d[1] = mix(sg, d[1]);
      d[2] = mix(sb, d[2]);
      d[3] = static_cast<std::uint8_t>(std::clamp(oa * 255.f + 0.5f, 0.f, 255.f));
    }
  }
}

}  // namespace

const std::string& TextRenderer::FindFont(std::string_view fileName) {
  State& s = S();
  // The empty path of a missing font is cached as well, so a font installed later is not noticed
  // until the next start. Map nodes don't move and none are erased, which keeps returned
  // references valid.
  if (auto it = s.paths.find(fileName); it != s.paths.end()) return it->second;
  std::string path = Search(fileName);
  if (path.empty())
    Debug::LogError(
        Format("Font '{0}' was not found in the font folders (/usr/share/fonts and below): install "
               "the package fonts-dejavu-core (apt-get install fonts-dejavu-core), or set "
               "JUGGLE_FONT_DIR to a folder that holds it",
               fileName));
  return s.paths.emplace(std::string(fileName), std::move(path)).first->second;
}

bool TextRenderer::Render(std::string_view text, const TextStyle& style, TextureHandle& texture, int& width,
                          int& height) {
  if (text.empty() || style.pixelSize <= 0 || !EnsureInit()) return false;
  State& s = S();
  TTF_Font* font = Font(style.font, style.pixelSize, 0);
  if (!font) return false;
  // SDL_ttf needs a terminated string, which a string_view doesn't promise.
  s.text.assign(text);
  const bool multiLine = text.find('\n') != std::string_view::npos;
  // The body is rendered before the outlined font is requested, since that call may close this
  // font to make room.
  SDL_Surface* body = RenderSurface(font, s.text, multiLine, style.alignment, style.color);
  if (!body) return false;  // only blanks, or the renderer failed
  SDL_Surface* effect = nullptr;
  int pad = 0, bodyX = 0, bodyY = 0, effectX = 0, effectY = 0;
  const int fx = std::max(0, style.effectPixels);
  if (style.effect == TextEffect::Outline && fx > 0) {
    if (TTF_Font* outlined = Font(style.font, style.pixelSize, fx))
      effect = RenderSurface(outlined, s.text, multiLine, style.alignment, style.effectColor);
    pad = fx;
    // The outlined glyphs grow by fx pixels on every side, so the body moves in by fx to sit in
    // their middle.
    bodyX = bodyY = fx;
  } else if (style.effect == TextEffect::Shadow && fx > 0) {
    effect = RenderSurface(font, s.text, multiLine, style.alignment, style.effectColor);
    effectX = effectY = fx;
  }
  // With a 100 x 30 body and 2 effect pixels, an outline needs at least 104 x 34. A shadow, as
  // large as the body but shifted, needs 102 x 32.
  const int w = effect ? std::max(body->w + 2 * pad, effect->w + effectX) : body->w;
  const int h = effect ? std::max(body->h + 2 * pad, effect->h + effectY) : body->h;
  s.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  // The effect goes down first so that the body covers it.
  if (effect) Over(s.pixels, w, h, effect, effectX, effectY, style.effectColor.a);
  Over(s.pixels, w, h, body, bodyX, bodyY, style.color.a);
  if (effect) SDL_FreeSurface(effect);
  SDL_FreeSurface(body);

  bool ok;
  // A live texture keeps its handle, so whoever holds it sees the new text; a stale handle is
  // replaced by a new one.
  if (texture != kNoTexture && Textures::IsValid(texture)) {
    ok = Textures::SetPixelsRGBA8(texture, s.pixels.data(), w, h);
  } else {
    texture = Textures::FromPixels(s.pixels.data(), w, h);
    ok = texture != kNoTexture;
  }
  if (ok) {
    width = w;
    height = h;
  }
  return ok;
}

}  // namespace juggle
