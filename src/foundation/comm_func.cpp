/*
 * Finds the collider under a screen point and moves text between strings and files for the JSON
 * helpers. The four HitTest overloads share CastFromMainCamera and differ in the layers they
 * admit, the test applied to the object found and what they log. Failures come back as false or a
 * log line; WriteGuarded catches the JSON library's exceptions alone, so others pass through.
 */
#include "foundation/comm_func.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/collider_query.h"
#include "platform/engine/format.h"

namespace juggle {

namespace {

// What lies under the screen point as the main camera sees it; fills hit (empty when nothing).
GameObject* CastFromMainCamera(Vec3 screenPoint, int layerMask, RaycastHit& hit) {
  // Cleared before the early returns, so a hit reused from an earlier call does not keep its old
  // object.
  hit = RaycastHit{};
  Camera* camera = Camera::main();
  if (!camera) return nullptr;
  Vec2 world = camera->ScreenToWorldPoint(screenPoint).xy();
  GameObject* object = ColliderQuery::OverlapPoint(world, layerMask);
  if (!object) return nullptr;
  hit.gameObject = object;
  hit.point = world;
  return object;
}

void LogLine(std::string_view literal, std::string_view text) {
  std::string line(literal);
  line.append(text);
  Debug::Log(line);
}

}  // namespace

bool CommFunc::HitTest(Vec3 screenPoint, RaycastHit& hit, int layerMask) {
  if (GameObject* object = CastFromMainCamera(screenPoint, layerMask, hit)) {
    LogLine("Hit HitTest : ", object->tag());
    return true;
  }
  LogLine("No Hit HitTest : ", std::to_string(layerMask));
  return false;
}

bool CommFunc::HitTest(Vec3 screenPoint, RaycastHit& hit) {
  // ~0 has all bits set, so the mask leaves no layer out.
  if (GameObject* object = CastFromMainCamera(screenPoint, ~0, hit)) {
    LogLine("Hit HitTest : ", object->tag());
    return true;
  }
  Debug::Log("No Hit HitTest");
  return false;
}

// When the tag differs the result is false but hit still holds the object found, so callers must
// go by the return value.
bool CommFunc::HitTest(Vec3 screenPoint, RaycastHit& hit, std::string_view tag) {
  GameObject* object = CastFromMainCamera(screenPoint, ~0, hit);
  if (object && object->tag() == tag) {
    LogLine("Hit HitTest : ", object->tag());
    return true;
  }
  LogLine("No Hit HitTest : ", tag);
  return false;
}

bool CommFunc::HitTest(Vec3 screenPoint, RaycastHit& hit, GameObject* target) {
  std::string_view targetName = target ? std::string_view(target->name()) : std::string_view();
  GameObject* object = CastFromMainCamera(screenPoint, ~0, hit);
  // Has to return before the comparison below: with a null target and nothing hit, object ==
  // target would be true.
  if (!object) {
    LogLine("Nothing to Hit HitTest : ", targetName);
    return false;
  }
  LogLine("Hit HitTest : ", object->tag());
  if (object == target) return true;
  // Reached when another object was hit, so such a call logs both a Hit and a No Hit line.
  LogLine("No Hit HitTest : ", targetName);
  return false;
}

bool CommFunc::WriteGuarded(const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const nlohmann::json::exception& e) {
    Debug::LogError(e.what());
    return false;
  }
}

// The comparison is case-sensitive. For " null\n", b is 1 and e is 4, so the four characters
// between them are compared.
bool CommFunc::IsNullText(std::string_view json) {
  std::size_t b = json.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return true;
  std::size_t e = json.find_last_not_of(" \t\r\n");
  return json.substr(b, e - b + 1) == "null";
}

bool CommFunc::ReadTextFile(const std::string& path, std::string& text) {
  std::error_code ec;
  // With the error_code overloads a failed status query does not throw; a path that cannot be
  // examined counts as absent, and so does a folder.
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Debug::LogError(Format("Could not open the file '{0}' for reading: {1}. Check that it is readable.", path,
                           std::strerror(errno)));
    return false;
  }
  // Cleared once the file is open; the earlier returns leave the caller's text as it was.
  text.clear();
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  int err = errno;
  std::fclose(f);
  if (failed) {
    Debug::LogError(
        Format("Could not read the file '{0}': {1}. Check that it is readable.", path, std::strerror(err)));
    return false;
  }
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}

void CommFunc::WriteTextFile(const std::string& path, const std::string& text) {
  // Opening with "wb" empties an existing file before the first byte is written.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Debug::LogError(
        Format("Could not create the file '{0}': {1}. Check that its folder exists and is writable.", path,
               std::strerror(errno)));
    return;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = errno;
  // fclose flushes buffered bytes, so a write error may show up only here. It stands first in the
  // condition so that the file is closed even after a short fwrite.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok)
    Debug::LogError(
        Format("Could not write the file '{0}': {1}. Check the free space and the folder's rights.", path,
               std::strerror(err ? err : errno)));
}

}  // namespace juggle
