#pragma once
// Scenes and the scene manager. A scene is built by the builder registered under its name (the build data).
// A load completes at the start of the next frame: in place of all other scenes (Single) or on top
// (Additive); then the created hooks of the new objects run. The persistent scene holds the objects that
// survive loads.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"

namespace juggle {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  Scene(std::string name, int handle, bool persistent)
      : m_Name(std::move(name)), m_Handle(handle), m_Persistent(persistent) {}
  const std::string& name() const { return m_Name; }
  int handle() const { return m_Handle; }
  bool isLoaded() const { return m_Loaded; }
  bool persistent() const { return m_Persistent; }
  // Root objects of the scene, in creation order (allocates: not for the per-frame path).
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class Engine;
  std::string m_Name;
  int m_Handle;
  bool m_Persistent;
  bool m_Loaded = false;
  bool m_Unloading = false;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  // Build data: the builder of each scene, by name.
  static void AddToBuild(std::string name, SceneBuilder builder);
  static bool InBuild(std::string_view name);
  // Takes a scene out of the build data (a build without it); false when it was not there.
  static bool RemoveFromBuild(std::string_view name);
  static std::vector<std::string> BuildNames();

  // Asks for a load; it completes at the start of the next frame. A name not in the build data is refused:
  // an error line names it, nothing changes, and false is returned.
  static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads a loaded scene at the start of the next frame (its objects are destroyed).
  static bool UnloadScene(std::string_view name);

  static Scene* GetActiveScene();
  static Scene* GetSceneByName(std::string_view name);
  static bool IsLoaded(std::string_view name);
  static int sceneCount();  // loaded scenes, the persistent one excluded
  static Scene* GetSceneAt(int index);

  // Raised after a scene finished loading and its objects' created hooks ran.
  static Event<Scene*, LoadSceneMode>& sceneLoaded();
  static Event<Scene*>& sceneUnloaded();
};

}  // namespace juggle
