/*
 * Creates plug-in objects by class name through a global registry and checks what passes between
 * caller and plug-in. A test registers a factory, Create wraps the new plug-in in a PluginObject,
 * and Call and GetStatic on that object turn values into PluginArg and back. The recording plug-in
 * copies the arguments it accepts into a list owned by the fixture, where the tests read them with
 * their types. Mistakes such as an unknown class, method or field are expected to give an empty
 * result and a logged error, not an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/host_activity.h"
#include "platform/bridge/plugin.h"
#include "platform/bridge/plugin_registry.h"
#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

using namespace juggle;

namespace {

// Records every call it understands.
struct Recorder : Plugin {
  // Static because the registry builds the plug-in and the test has no direct access to it. It is
  // set for the length of a test and must be non-null before a call is recorded.
  static inline std::vector<std::vector<PluginArg>>* calls = nullptr;
  // The result says whether the method exists, not whether the call was accepted: a call with
  // wrong arguments still returns true, and false leads to the "has no method" error.
  bool Call(std::string_view method, std::span<const PluginArg> args) override {
    if (method == "Init") {
      // One letter per parameter, in order; the error text expected further down spells them out
      // as int, boolean, float, String, String, Object.
      if (CheckArgs(method, args, "IZFSSO")) calls->emplace_back(args.begin(), args.end());
      return true;
    }
    if (method == "Ping") {
      calls->emplace_back(args.begin(), args.end());
      return true;
    }
    return false;
  }
  // Two kinds of nothing: nullopt means that the field does not exist, a null PluginArg that it
  // exists and holds null.
  std::optional<PluginArg> GetStatic(std::string_view field) const override {
    if (field == "VERSION") return PluginArg(3);
    if (field == "NAME") return PluginArg(nullptr);
    return std::nullopt;
  }
};

class BridgePlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::calls = &calls;
    PluginRegistry::Register("test.Recorder", [] { return std::make_unique<Recorder>(); });
  }
  // The registry outlives the fixture, so the class is removed and the pointer cleared before the
  // list it points to is destroyed.
  void TearDown() override {
    PluginRegistry::Unregister("test.Recorder");
    Recorder::calls = nullptr;
  }
  std::vector<std::vector<PluginArg>> calls;
};

TEST_F(BridgePlugins, UnknownClassGivesNullAndAnErrorNamingIt) {
  LogCapture cap;
  PluginObject o = PluginRegistry::Create("com.example.Missing");
  EXPECT_FALSE(o);
  EXPECT_EQ(cap.Count(LogLevel::Error, "'com.example.Missing' not found"), 1);
  // Calling through the null reference is refused with an error, not a crash.
  EXPECT_FALSE(o.Call("Ping"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "'Ping' on a null object"), 1);
}

TEST_F(BridgePlugins, TypedArgumentsArriveIntact) {
  PluginObject o = PluginRegistry::Create("test.Recorder");
  ASSERT_TRUE(o);
  EXPECT_EQ(o.className(), "test.Recorder");
  PluginObject activity = CurrentActivity();
  std::optional<std::string_view> absent;
  ASSERT_TRUE(o.Call("Init", {PluginArg(-7), true, 2.5f, std::string("a \"text\"\n"), absent, activity}));
  ASSERT_EQ(calls.size(), 1u);
  const auto& a = calls[0];
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(*a[0].If<std::int32_t>(), -7);
  EXPECT_EQ(*a[1].If<bool>(), true);
  EXPECT_EQ(*a[2].If<float>(), 2.5f);
  EXPECT_EQ(*a[3].If<std::string>(), "a \"text\"\n");
  EXPECT_TRUE(a[4].IsNull());
  // An empty optional string arrives as a null that still counts as a String, which is why it
  // passes the S in the argument check.
  EXPECT_TRUE(a[4].Is<NullString>());
  EXPECT_EQ(*a[5].If<PluginObject>(), activity);

  // A string literal is a String, a null pointer a null string, never a boolean.
  const char* none = nullptr;
  // In plain C++ a const char* converts to bool more readily than to std::string, so PluginArg has
  // to handle character pointers itself.
  o.Call("Ping", {"lit", none, std::optional<std::string_view>("opt")});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1][0].TypeName(), "String");
  EXPECT_EQ(calls[1][1].TypeName(), "null");
  EXPECT_EQ(*calls[1][2].If<std::string>(), "opt");
}

TEST_F(BridgePlugins, WrongArgumentsAndUnknownMethodsAreErrors) {
  LogCapture cap;
  PluginObject o = PluginRegistry::Create("test.Recorder");
  EXPECT_TRUE(o.Call("Init", {PluginArg(1), PluginArg(2)}));  // the method exists; its check refuses the call
  // The failed check kept the arguments from being recorded.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(
      cap.Contains("test.Recorder.Init takes (int, boolean, float, String, String, Object) but was called "
                   "with (int, int)"));
  EXPECT_FALSE(o.Call("Nope", {PluginArg(1)}));
  EXPECT_EQ(cap.Count(LogLevel::Error, "class 'test.Recorder' has no method 'Nope'"), 1);
}

TEST_F(BridgePlugins, StaticFieldsAreTyped) {
  LogCapture cap;
  PluginObject o = PluginRegistry::Create("test.Recorder");
  EXPECT_EQ(o.GetStatic<std::int32_t>("VERSION"), 3);
  EXPECT_EQ(o.GetStatic<std::string>("NAME"), "");  // a null String reads as empty, without an error
  EXPECT_EQ(cap.Errors(), 0);
  // Asking for the wrong type gives the default value of the requested type and one error; the int
  // 3 is not turned into text.
  EXPECT_EQ(o.GetStatic<std::string>("VERSION"), "");
  EXPECT_EQ(cap.Count(LogLevel::Error, "test.Recorder.VERSION holds a int, not a String"), 1);
  EXPECT_FALSE(o.GetStatic<bool>("MISSING"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "no static field 'MISSING'"), 1);
}

TEST_F(BridgePlugins, PlayerClassHandsOutTheActivityWithTheEnginesFolders) {
  // The folders are given to the engine and read back through the activity, so the engine has to
  // be alive while they are read.
  Engine engine({.headless = true, .dataDir = "some/data", .streamingDir = "some/streaming"});
  RegisterHostClasses();
  PluginObject player = PluginRegistry::Create(kPlayerClassName);
  PluginObject activity = player.GetStatic<PluginObject>("currentActivity");
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity.className(), kActivityClassName);
  // Two routes, the player class's static field and the direct call, must lead to the same
  // activity.
  EXPECT_EQ(activity, CurrentActivity());
  EXPECT_EQ(activity.GetStatic<std::string>("persistentDataPath"), "some/data");
  EXPECT_EQ(activity.GetStatic<std::string>("streamingAssetsPath"), "some/streaming");
}

TEST_F(BridgePlugins, RegisteringAgainReplacesTheFactory) {
  struct Other : Plugin {
    bool Call(std::string_view, std::span<const PluginArg>) override { return false; }
    // Answers 9 for any field, so reading VERSION shows which factory ran: the fixture's plug-in
    // would say 3.
    std::optional<PluginArg> GetStatic(std::string_view) const override { return PluginArg(9); }
  };
  PluginRegistry::Register("test.Recorder", [] { return std::make_unique<Other>(); });
  EXPECT_EQ(PluginRegistry::Create("test.Recorder").GetStatic<std::int32_t>("VERSION"), 9);
  LogCapture cap;
  // A factory may return null. Create then reports the class as one that could not be created, a
  // different error from the one for an unregistered name.
  PluginRegistry::Register("test.Recorder", [] { return std::unique_ptr<Plugin>(); });
  EXPECT_FALSE(PluginRegistry::Create("test.Recorder"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "'test.Recorder' could not be created"), 1);
}

}  // namespace
