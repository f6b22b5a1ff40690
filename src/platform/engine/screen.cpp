/*
 * Keeps the screen size and safe area in globals shared by all callers.
 */
#include "platform/engine/screen.h"
#include "platform/engine/hot_code.h"

namespace juggle {
namespace {
int g_Width = 540, g_Height = 960;
Rect g_Safe{0, 0, 540, 960};
bool g_SafeSet = false;
}  // namespace

JUGGLE_HOT_CODE int Screen::width() { return g_Width; }
JUGGLE_HOT_CODE int Screen::height() { return g_Height; }
// Follows the current size until SetSafeArea is called; after that SetSize no longer affects it.
Rect Screen::safeArea() { return g_SafeSet ? g_Safe : Rect{0, 0, float(g_Width), float(g_Height)}; }
void Screen::SetSize(int width, int height) {
  // Zero or negative becomes 1.
  g_Width = width > 0 ? width : 1;
  g_Height = height > 0 ? height : 1;
}
void Screen::SetSafeArea(Rect area) {
  g_Safe = area;
  g_SafeSet = true;
}
float Screen::dpi() { return 96.f; }

}  // namespace juggle
