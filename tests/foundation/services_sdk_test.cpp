/*
 * Checks the social and attribution SDK wrappers by the calls they record and the lines they log,
 * and checks where the attribution key is taken from. The wrappers are driven through static
 * functions, so their state is shared by the whole process and the fixture resets it around each
 * test. The key lookup tests write a settings file into a temporary folder, set or clear an
 * environment variable, and then ask for the key. The key may be compared and its length shown,
 * but its text must not turn up in a log line, a recorded call or the event file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/social_events.h"
#include "platform/engine/debug_log.h"
#include "platform/services/analytics.h"
#include "platform/services/attribution_sdk.h"
#include "platform/services/social_sdk.h"
#include "platform/storage/player_prefs.h"
#include "support/temp_dir.h"

namespace juggle {
namespace {

namespace fs = std::filesystem;

using test::EnvGuard;
using test::ReadFile;
using test::TempDir;

constexpr const char* TEMP_PREFIX = "juggle-sdk";

// A made-up key of the length the build uses.
constexpr const char* TEST_KEY = "Zq7Tk2Lm9Wx4Rb8Nc3Vh5J";

// TearDown runs before m_Dir is destroyed, so the event log and the settings are closed while
// their folder still exists. Both are closed even after tests that did not open them.
class ServicesSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SocialSdk::Reset();
    AttributionSdk::Reset();
  }
  void TearDown() override {
    SocialSdk::Reset();
    AttributionSdk::Reset();
    Analytics::Close();
    PlayerPrefs::Close();
  }
  TempDir m_Dir{TEMP_PREFIX};
};

TEST_F(ServicesSdkTest, SocialSdkInitialisesActivatesAndLogsLevelAchieved) {
  LogCapture cap;
  EXPECT_FALSE(SocialSdk::IsInitialized());
  bool completedInitialised = false;
  int completions = 0;
  // The callback runs before Init returns: the count is read on the next line with no frame in
  // between. It stores the state it sees itself, which would be false if the flag were set only
  // after the callback.
  SocialSdk::Init([&] {
    ++completions;
    completedInitialised = SocialSdk::IsInitialized();
  });
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(completedInitialised);
  SocialSdk::ActivateApp();
  SocialEvents::LogLevelAchievedEvent("Level Completed", 3);

  const auto& calls = SocialSdk::Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "Init");
  EXPECT_EQ(calls[1].method, "ActivateApp");
  EXPECT_EQ(calls[2].method, "LogAppEvent");
  EXPECT_EQ(calls[2].eventName, SocialEvents::EVENT_LEVEL_ACHIEVED);
  EXPECT_FALSE(calls[2].valueToSum.has_value());
  EXPECT_EQ(calls[2].params, (EventParams{{SocialEvents::PARAM_DESCRIPTION, std::string("Level Completed")},
                                          {SocialEvents::PARAM_LEVEL, 3}}));
  EXPECT_TRUE(cap.Contains("SocialSdk: LogAppEvent level_achieved {description: Level Completed, level: 3}"));
  EXPECT_EQ(cap.Count(LogLevel::Warning, ""), 0);
}

TEST_F(ServicesSdkTest, SocialSdkFailedInitRunsTheCallbackUninitialised) {
  SocialSdk::SetInitFails(true);
  // Stays empty until the callback runs, so a callback that never came is told apart from one that
  // saw false.
  std::optional<bool> seen;
  SocialSdk::Init([&] { seen = SocialSdk::IsInitialized(); });
  ASSERT_TRUE(seen.has_value());
  EXPECT_FALSE(*seen);
  LogCapture cap;
  SocialSdk::ActivateApp();  // a misuse: warned about, still recorded
  EXPECT_EQ(cap.Count(LogLevel::Warning, "before the SDK was initialised"), 1);
  // The failed Init is recorded as well as the ActivateApp after it.
  EXPECT_EQ(SocialSdk::Calls().size(), 2u);
}

TEST_F(ServicesSdkTest, AttributionKeyNeverReachesTheLogsOrTheCalls) {
  // The event file is opened so that it too can be searched for the key at the end.
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  LogCapture cap(false);
  AttributionSdk::SetDevKey(TEST_KEY);
  AttributionSdk::SetIsDebug(true);
  AttributionSdk::SetAppId("com.tavlin.zentrovika");
  AttributionSdk::Start(TEST_KEY, "AttributionCallbacks");
  Analytics::CustomEvent("levelComplete0");

  EXPECT_TRUE(AttributionSdk::IsStarted());
  EXPECT_TRUE(AttributionSdk::IsDebug());
  EXPECT_EQ(AttributionSdk::AppId(), "com.tavlin.zentrovika");
  EXPECT_EQ(AttributionSdk::CallbackObjectName(), "AttributionCallbacks");
  EXPECT_TRUE(AttributionSdk::DevKeyEquals(TEST_KEY));
  EXPECT_EQ(AttributionSdk::DevKeyLength(), 22u);

  EXPECT_TRUE(cap.Contains("AttributionSdk: developer key set (22 characters)"));
  EXPECT_TRUE(cap.Contains("AttributionSdk: application id com.tavlin.zentrovika"));
  EXPECT_EQ(cap.Count(LogLevel::Warning, ""), 0);
  for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find(TEST_KEY), std::string::npos) << line.text;
  const auto& calls = AttributionSdk::Calls();
  // SetDevKey, SetIsDebug, SetAppId and Start; the custom event goes to Analytics and is not in
  // this list.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].method, "SetDevKey");
  EXPECT_EQ(calls[0].argument, "(22 characters)");
  EXPECT_EQ(calls[3].method, "Start");
  for (const auto& call : calls) EXPECT_EQ(call.argument.find(TEST_KEY), std::string::npos);
  Analytics::Close();
  std::string eventLog = ReadFile(m_Dir.Path() / Analytics::FILE_NAME);
  // Searching an empty file would succeed without proving anything.
  EXPECT_FALSE(eventLog.empty());
  EXPECT_EQ(eventLog.find(TEST_KEY), std::string::npos);

  // A different key at Start is warned about without showing either key.
  cap.Clear();
  AttributionSdk::Start("another-key", "AttributionCallbacks");
  EXPECT_EQ(cap.Count(LogLevel::Warning, "differs"), 1);
  for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find(TEST_KEY), std::string::npos) << line.text;
}

TEST_F(ServicesSdkTest, DevKeyComesFromTheEnvironmentThenTheSettingsFile) {
  struct Case {
    const char* name;
    // Null stands for a variable that is not set; an empty text is a variable that is set but
    // holds nothing, and then the file is used.
    const char* env;
    std::optional<std::string> file;  // content of attribution.json
    std::string expected;
    const char* warning;  // fragment of the one warning, or null for none
  };
  const Case cases[] = {
      {"env wins over the file", TEST_KEY, R"({"devKey": "from-file"})", TEST_KEY, nullptr},
      {"file", nullptr, std::string(R"({"devKey": ")") + TEST_KEY + R"("})", TEST_KEY, nullptr},
      {"empty env falls back to the file", "", R"({"devKey": "from-file"})", "from-file", nullptr},
      {"nothing set", nullptr, std::nullopt, "", "JUGGLE_ATTRIBUTION_DEV_KEY"},
      {"broken file", nullptr, std::string(R"({"devKey": ")") + TEST_KEY, "", "not a JSON object"},
      {"key not a text", nullptr, R"({"devKey": 12})", "", "no \"devKey\" text"},
      {"empty key", nullptr, R"({"devKey": ""})", "", "no \"devKey\" text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttributionSdk::Reset();  // a new run: "attribution stays off" is said once a run
    // A new folder for each case, so a file written by an earlier case cannot supply a key to
    // "nothing set".
    TempDir dir{TEMP_PREFIX};
    EnvGuard env(AttributionSdk::DEV_KEY_ENV, c.env);
    if (c.file) std::ofstream(dir.Path() / AttributionSdk::SETTINGS_FILE) << *c.file;
    LogCapture cap;
    EXPECT_EQ(AttributionSdk::DevKeyFromSettings(dir.Path()), c.expected);
    if (c.warning != nullptr) {
      // Lines of every level count here, so the warning must be the only thing logged.
      ASSERT_EQ(cap.Lines().size(), 1u);
      EXPECT_EQ(cap.Count(LogLevel::Warning, c.warning), 1);
      EXPECT_TRUE(cap.Contains(AttributionSdk::SETTINGS_FILE));
      EXPECT_FALSE(cap.Contains(TEST_KEY));  // a broken file's content is never quoted
    } else {
      EXPECT_EQ(cap.Lines().size(), 0u);
    }
  }
}

TEST_F(ServicesSdkTest, DevKeyIsReadFromTheOpenSettingsFolder) {
  // The environment wins over the file, so a variable set on the machine that runs the tests would
  // hide what is checked here.
  EnvGuard env(AttributionSdk::DEV_KEY_ENV, nullptr);
  ASSERT_TRUE(PlayerPrefs::Open(m_Dir.Path()));
  std::ofstream(m_Dir.Path() / AttributionSdk::SETTINGS_FILE) << R"({"devKey": ")" << TEST_KEY << R"("})";
  EXPECT_EQ(AttributionSdk::DevKeyFromSettings(), TEST_KEY);
}

}  // namespace
}  // namespace juggle
