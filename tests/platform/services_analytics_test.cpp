/*
 * Drives the analytics event log end to end: an event handed to Analytics::CustomEvent goes to the
 * debug log and to a list in memory, and also to a JSON-lines file once Analytics::Open has
 * succeeded on a folder. The tests compare these outputs with each other and with what
 * Analytics::ReadLog parses back from the file. Analytics keeps its state in statics shared by the
 * tests, so the fixture clears the list before and after each test and closes the log. Further
 * tests cover damaged lines, awkward values, the limit on the list, a folder that can't be made
 * and the size cap of the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/services/analytics.h"
#include "support/temp_dir.h"

namespace juggle {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Splits at physical line breaks, so an event that let a raw break into the file would show up as
// an extra line. A missing file gives an empty list.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ServicesAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Analytics::ClearRecorded(); }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the log is closed while m_Dir still
    // exists.
    Analytics::Close();
    Analytics::ClearRecorded();
  }
  fs::path LogFile() const { return m_Dir.Path() / Analytics::FILE_NAME; }

  TempDir m_Dir{"juggle-analytics"};
};

// The order of the entries matters: the tests expect the same order in the file's text and in the
// debug log line.
const EventParams GAME_OVER = {
    {"score", 12}, {"prevHighScore", 9}, {"isHighScore", true}, {"bomb", false}, {"fishCollected", 3}};
// The text is wrapped in std::string so that its stored type doesn't depend on how a const char*
// converts. 0.1f must come out as 0.1, not as the longer digits it gets when widened to double.
const EventParams BUY_SHOE = {{"Type", std::string("FISH")}, {"CurrentMoney", 250}, {"Price", 0.1f}};

TEST_F(ServicesAnalyticsTest, EventsAreAppendedAsTypedJsonLinesAndLogged) {
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  LogCapture cap;
  Analytics::CustomEvent("levelComplete0");
  Analytics::CustomEvent("gameOver", GAME_OVER);
  Analytics::CustomEvent("buyShoe", BUY_SHOE);

  // The log is still open here, so each line must have reached the file by the time CustomEvent
  // returns.
  std::vector<std::string> lines = Lines(LogFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(R"("event":"levelComplete0","values":{})"), std::string::npos) << lines[0];
  EXPECT_NE(
      lines[1].find(
          R"("values":{"score":12,"prevHighScore":9,"isHighScore":true,"bomb":false,"fishCollected":3})"),
      std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(R"("values":{"Type":"FISH","CurrentMoney":250,"Price":0.1})"), std::string::npos)
      << lines[2];
  const std::regex time(R"(^\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_search(line, time)) << line;
  // The stamp is the real UTC time: it reads back (timegm) to within a few seconds of now.
  {
    std::tm tm{};
    // The offset 9 skips {"time":" (nine characters), which the pattern above has pinned to the
    // start of the line. Parsing stops before the milliseconds.
    ASSERT_NE(strptime(lines[2].c_str() + 9, "%Y-%m-%dT%H:%M:%S", &tm), nullptr) << lines[2];
    // timegm reads the fields as UTC; a stamp written in local time would be off by the zone's
    // offset and fail in zones away from UTC.
    EXPECT_LE(std::abs(static_cast<double>(timegm(&tm) - std::time(nullptr))), 5.0) << lines[2];
  }

  std::vector<AnalyticsEvent> read = Analytics::ReadLog(m_Dir.Path());
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].name, "levelComplete0");
  EXPECT_TRUE(read[0].values.empty());
  EXPECT_EQ(read[1].values, GAME_OVER);
  EXPECT_EQ(read[2].values, BUY_SHOE);

  ASSERT_EQ(Analytics::Recorded().size(), 3u);
  EXPECT_EQ(Analytics::Recorded()[1].name, "gameOver");
  EXPECT_EQ(Analytics::Recorded()[1].values, GAME_OVER);
  EXPECT_EQ(Analytics::Recorded()[1].time, read[1].time);

  // The capture began after Open, so it holds the lines of the three events and nothing from
  // opening the log.
  ASSERT_EQ(cap.Lines().size(), 3u);
  EXPECT_EQ(cap.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(cap.Lines()[0].text, "Analytics: levelComplete0");
  EXPECT_EQ(
      cap.Lines()[1].text,
      "Analytics: gameOver {score: 12, prevHighScore: 9, isHighScore: true, bomb: false, fishCollected: 3}");
  EXPECT_EQ(cap.Lines()[2].text, "Analytics: buyShoe {Type: FISH, CurrentMoney: 250, Price: 0.1}");
}

TEST_F(ServicesAnalyticsTest, LogIsAppendedAcrossRunsAndACutLineIsSkipped) {
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  Analytics::CustomEvent("feetDetected");
  Analytics::Close();
  {
    // A run that was killed in the middle of a line.
    std::ofstream out(LogFile(), std::ios::app);
    // The cut line has no line break at its end. The next run has to start on a line of its own,
    // or levelComplete1 would be glued to the fragment and lost with it.
    out << R"({"time":"2024-01-01T00:00:00.000Z","event":"gameO)";
  }
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  Analytics::CustomEvent("levelComplete1");

  LogCapture cap;
  std::vector<AnalyticsEvent> read = Analytics::ReadLog(m_Dir.Path());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "feetDetected");
  EXPECT_EQ(read[1].name, "levelComplete1");
  EXPECT_EQ(cap.Count(LogLevel::Warning, "line 2"), 1);
}

TEST_F(ServicesAnalyticsTest, OddTextStaysOnOneLine) {
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  LogCapture cap;
  // The bytes ff and fe can't occur in valid UTF-8, so the writer has to cope with them and still
  // produce parsable JSON. Only the name is compared after reading, not the damaged text.
  Analytics::CustomEvent("odd \"name\"\nwith a break",
                         {{"text", std::string("bad utf-8 \xff\xfe and \"quotes\"\n")}});
  std::vector<std::string> lines = Lines(LogFile());
  ASSERT_EQ(lines.size(), 1u);
  // With exceptions turned off, parse returns a discarded value for bad JSON instead of throwing.
  EXPECT_FALSE(nlohmann::json::parse(lines[0], nullptr, false).is_discarded());
  std::vector<AnalyticsEvent> read = Analytics::ReadLog(m_Dir.Path());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "odd \"name\"\nwith a break");
  EXPECT_EQ(cap.Errors(), 0);
}

TEST_F(ServicesAnalyticsTest, FloatsReadBackAsFloatsAndTextIsEscaped) {
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  const EventParams values = {{"whole", 2.f},
                              {"tenth", 0.1f},
                              {"huge", 3e20f},
                              {"text", std::string("tab\there, bell \x07, caf\xc3\xa9 \xe2\x82\xac")}};
  Analytics::CustomEvent("floats", values);
  Analytics::CustomEvent("nan", {{"value", std::numeric_limits<float>::quiet_NaN()}});
  std::vector<std::string> lines = Lines(LogFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"("whole":2.0,"tenth":0.1,"huge":3e+20,"text":"tab\there, bell \u0007, caf)"),
            std::string::npos)
      << lines[0];
  // JSON has no NaN, so null stands for it and must read back as a float NaN. The check below uses
  // isnan because NaN never equals itself.
  EXPECT_NE(lines[1].find(R"("values":{"value":null})"), std::string::npos) << lines[1];
  for (const std::string& line : lines)
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded());
  std::vector<AnalyticsEvent> read = Analytics::ReadLog(m_Dir.Path());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].values, values);
  ASSERT_EQ(read[1].values.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<float>(read[1].values[0].value));
  EXPECT_TRUE(std::isnan(std::get<float>(read[1].values[0].value)));
}

TEST_F(ServicesAnalyticsTest, TheMemoryKeepsTheNewestEventsInOrder) {
  // Five events beyond the limit push out numbers 0 to 4, so the oldest one left is 5 and the
  // newest is RECORDED_MAX + 4. No log is opened: only the memory is under test.
  const std::size_t extra = 5;
  for (std::size_t i = 0; i < Analytics::RECORDED_MAX + extra; ++i)
    Analytics::CustomEvent("e", {{"i", static_cast<int>(i)}});
  const RecordedEvents& recorded = Analytics::Recorded();
  ASSERT_EQ(recorded.size(), Analytics::RECORDED_MAX);
  EXPECT_EQ(recorded.front().values[0].value, EventValue(static_cast<int>(extra)));
  EXPECT_EQ(recorded.back().values[0].value,
            EventValue(static_cast<int>(Analytics::RECORDED_MAX + extra - 1)));
  // Walks the list with its iterators, which must give the same oldest-to-newest order as front
  // and back and stop after RECORDED_MAX steps.
  int expected = static_cast<int>(extra), walked = 0;
  for (const AnalyticsEvent& e : recorded) {
    EXPECT_EQ(e.values[0].value, EventValue(expected++));
    ++walked;
  }
  EXPECT_EQ(walked, static_cast<int>(Analytics::RECORDED_MAX));
  EXPECT_EQ(recorded.rbegin()->values[0].value, recorded.back().values[0].value);
  // Clearing a list that has overflowed must reset it fully: the next event is at index 0 and
  // carries no values from an earlier one.
  Analytics::ClearRecorded();
  EXPECT_TRUE(Analytics::Recorded().empty());
  Analytics::CustomEvent("after");
  ASSERT_EQ(Analytics::Recorded().size(), 1u);
  EXPECT_EQ(Analytics::Recorded()[0].name, "after");
  EXPECT_TRUE(Analytics::Recorded()[0].values.empty());
}

TEST_F(ServicesAnalyticsTest, WithoutAnOpenLogEventsGoToTheDebugLogOnly) {
  LogCapture cap;
  EXPECT_FALSE(Analytics::IsOpen());
  Analytics::CustomEvent("levelComplete2");
  EXPECT_TRUE(cap.Contains("Analytics: levelComplete2"));
  ASSERT_EQ(Analytics::Recorded().size(), 1u);
  EXPECT_FALSE(fs::exists(LogFile()));

  // A folder that cannot be made: an error line, and events still reach the debug log.
  std::ofstream(m_Dir.Path() / "file") << "x";
  // The parent of this path is a regular file, so creating the folder fails whatever rights the
  // test runs with.
  EXPECT_FALSE(Analytics::Open(m_Dir.Path() / "file" / "juggle"));
  EXPECT_EQ(cap.Errors(), 1);
  Analytics::CustomEvent("levelComplete3");
  EXPECT_TRUE(cap.Contains("Analytics: levelComplete3"));
}

TEST_F(ServicesAnalyticsTest, TheLogStartsAgainAtItsCapKeepingTheOneBefore) {
  Analytics::SetMaxLogBytes(2000);
  ASSERT_TRUE(Analytics::Open(m_Dir.Path()));
  // Each line takes more than 70 bytes, so 200 events make over 14,000 bytes and the 2000-byte cap
  // is reached several times, not just once.
  for (int i = 0; i < 200; ++i) Analytics::CustomEvent("levelComplete" + std::to_string(i));
  Analytics::Close();
  // The cap is static and the fixture doesn't reset it, so it is put back here for the tests that
  // follow.
  Analytics::SetMaxLogBytes(0);
  const fs::path log = m_Dir.Path() / Analytics::FILE_NAME;
  const fs::path previous = m_Dir.Path() / "events.jsonl.1";
  EXPECT_LE(fs::file_size(log), 2000u);
  EXPECT_LE(fs::file_size(previous), 2000u);
  EXPECT_GT(fs::file_size(previous), 1000u);
  // Only one earlier file is kept; a further restart replaces it instead of numbering on.
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "events.jsonl.2"));
  const std::vector<AnalyticsEvent> events = Analytics::ReadLog(m_Dir.Path());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "levelComplete199");
  // The two files hold the last events without a gap.
  const std::string before = test::ReadFile(previous);
  // Takes the number from the oldest event in the current file: if that is levelComplete180, then
  // levelComplete179 must be in the previous file. The closing quote in the search keeps a shorter
  // number from matching the start of a longer one.
  const std::size_t first = std::stoul(events.front().name.substr(std::string("levelComplete").size()));
  EXPECT_NE(before.find("levelComplete" + std::to_string(first - 1) + "\""), std::string::npos);
}

}  // namespace

}  // namespace juggle
