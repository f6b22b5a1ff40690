#pragma once
// Textures by integer handle: the "native GPU handle" that the vision camera hands to a plug-in.
//
// Kinds:
//   - RGBA8 textures (images, text): pixels kept in memory and uploaded to the renderer when drawn;
//   - RGB8 and RGBAFloat32 textures: memory pixel buffers (the renderer has no float textures); drawable too
//     (converted on upload);
//   - render textures: the renderer's own targets, read back on request.
// Pixels are always top row first, left to right. Float channels are 0..1.
//
// Threads: every call is main-thread only, except CopyPixels, IsValid, Width, Height and Format, which a
// plug-in thread may call at any time (each texture has its own lock; a copy never sees half a write).
// Handles are never reused within a process, so a stale handle reads as invalid, never as another texture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace juggle {

using TextureHandle = int;  // 0 = none
constexpr TextureHandle kNoTexture = 0;

enum class TextureFormat : std::uint8_t { RGBA8, RGB8, RGBAFloat32 };

// Bytes of one pixel of the format (4, 3 or 16).
std::size_t BytesPerPixel(TextureFormat format);

class Textures {
 public:
  // A texture of the size and format, cleared to transparent black (0 on failure, with an error line).
  static TextureHandle Create(int width, int height, TextureFormat format);
  // A render texture (8-bit RGBA target of the renderer).
  static TextureHandle CreateRenderTexture(int width, int height);
  // An RGBA8 texture filled from 8-bit straight-alpha RGBA pixels.
  static TextureHandle FromPixels(const std::uint8_t* rgba, int width, int height);
  // The image of that name from the game's asset library, created on first use and shared: do not destroy
  // it. 0 (with one warning per name) for an unknown name.
  static TextureHandle FromImage(std::string_view name);
  // A PNG (or other image) file loaded into an RGBA8 texture; 0 with an error line on failure.
  static TextureHandle LoadFile(const std::string& path);
  // A 1 x 1 opaque white texture (the plain quad that sprites without an image draw).
  static TextureHandle White();
  // A soft round white dot (the default particle).
  static TextureHandle SoftDot();

  static void Destroy(TextureHandle handle);
  static bool IsValid(TextureHandle handle);
  static int Width(TextureHandle handle);
  static int Height(TextureHandle handle);
  static TextureFormat Format(TextureHandle handle);
  static bool IsRenderTexture(TextureHandle handle);
  // Number of live textures (tests, leak checks).
  static std::size_t Count();

  // Scales the whole source into the whole destination (linear filtering). Source kNoTexture means the scene
  // picture rendered this frame (the render system's scene texture). Render textures, memory textures and
  // both directions between them are supported.
  static bool Blit(TextureHandle source, TextureHandle destination);
  // Reads the whole texture into 32-bit float RGBA (width*height*4 floats) or 8-bit RGB (width*height*3).
  static bool ReadPixels(TextureHandle handle, float* rgba);
  static bool ReadPixels(TextureHandle handle, std::uint8_t* rgb);
  // Reads the whole texture as 8-bit RGBA (out is resized to width*height*4).
  static bool GetPixelsRGBA8(TextureHandle handle, std::vector<std::uint8_t>& out);
  // Reads the whole of source into destination's pixels (same size), converting the format: the read-back
  // of a render texture into a memory texture followed by its upload.
  static bool ReadInto(TextureHandle source, TextureHandle destination);

  // Replaces the pixels of a memory texture: data in the texture's own format, width*height pixels.
  static bool SetPixels(TextureHandle handle, const void* data);
  // Replaces the pixels of an RGBA8 texture, resizing it when the size differs.
  static bool SetPixelsRGBA8(TextureHandle handle, const std::uint8_t* rgba, int width, int height);

  // Thread-safe copy of a memory texture's pixels in its own format (width*height*BytesPerPixel bytes);
  // false when the handle is invalid, is a render texture, or bytes is too small.
  static bool CopyPixels(TextureHandle handle, void* destination, std::size_t bytes);

  // A render texture of that size from a small pool (reused frame after frame); give it back with
  // ReleaseTemporary.
  static TextureHandle GetTemporary(int width, int height);
  static void ReleaseTemporary(TextureHandle handle);
};

}  // namespace juggle
