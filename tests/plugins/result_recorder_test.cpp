/*
 * Checks the replay text format by parsing and formatting lines directly, then takes vision
 * results through a whole cycle of replay, recording and replay. In that cycle a hand-written file
 * feeds a VisionRun, an attached ResultRecorder writes what arrives to a second file, and that
 * file feeds another run which must give the same texts. The backend is selected before each run
 * is built, and the recorder is opened before it is attached.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/debug_log.h"
#include "plugins/replay_file.h"
#include "plugins/result_recorder.h"
#include "plugins/vision_backends.h"
#include "support/temp_dir.h"
#include "vision_run.h"

using namespace juggle;
using juggle::test::ReadFile;
using juggle::test::TempDir;
using juggle::testing::VisionRun;
namespace fs = std::filesystem;

namespace {

TEST(ReplayFileFormat, LinesReadAsWritten) {
  struct Case {
    const char* line;
    // Empty when the line has no "@" stamp, which differs from a stamp of 0.
    std::optional<double> time;
    // One space after the stamp is the separator and is dropped. Further spaces belong to the
    // text, so "@0.25  two spaces" gives " two spaces".
    const char* text;
  } cases[] = {
      {"{\"Recog\":[]}", std::nullopt, "{\"Recog\":[]}"},
      {"", std::nullopt, ""},
      {"@1.5 {\"a\":1}", 1.5, "{\"a\":1}"},
      {"@2", 2.0, ""},
      {"@3 ", 3.0, ""},
      {"@0.25  two spaces", 0.25, " two spaces"},
      {"@-1e3 @x", -1000.0, "@x"},
      {"@4 # kept", 4.0, "# kept"},
  };
  for (const Case& c : cases) {
    std::vector<ReplayLine> out;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(std::string(c.line) + "\n", "t", out, error)) << c.line << ": " << error;
    ASSERT_EQ(out.size(), 1u) << c.line;
    // Exact comparison works because the stamps used, such as 1.5 and 0.25, have exact binary
    // values.
    EXPECT_EQ(out[0].time, c.time) << c.line;
    EXPECT_EQ(out[0].text, c.text) << c.line;
  }
  // With the real clock after the game time.
  {
    std::vector<ReplayLine> out;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse("@1.5/2.25 x\n@3 y\n", "t", out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, 1.5);
    EXPECT_EQ(out[0].clock, 2.25);
    EXPECT_EQ(out[0].text, "x");
    EXPECT_FALSE(out[1].clock.has_value());
    std::string line;
    ReplayFile::FormatLine(1.5, 2.25, "x", line);
    EXPECT_EQ(line, "@1.500000000/2.250000000 x\n");
  }
  // A stamp needs finite numbers and must end at a space or the line's end. The valid "ok" before
  // it makes the bad line number 2, and that line has no newline, so an unterminated last line is
  // checked too.
  for (const char* bad : {"@", "@ x", "@1x y", "@nan y", "@inf", "@1/ y", "@1/x y", "@/2 y", "@1/inf y"}) {
    std::vector<ReplayLine> out;
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(std::string("ok\n") + bad, "f.replay", out, error)) << bad;
    EXPECT_NE(error.find("f.replay, line 2"), std::string::npos) << error;
  }
}

// The header lines say how the recorded run went; files without them (from earlier versions) have none, and
// readers that do not ask see only comments.
TEST(ReplayFileFormat, HeaderLinesDescribeTheRecordedRun) {
  const std::string file = std::string(ReplayFile::kHeader) + ReplayFile::FormatRun("144", 270, 480, 7) +
                           ReplayFile::FormatStart("level 3", 12.5, 13.25) + "@13 x\n";
  std::vector<ReplayLine> out;
  std::string error;
  ReplayHeader header;
  ASSERT_TRUE(ReplayFile::Parse(file, "t", out, error, &header)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(header.hasRun);
  EXPECT_EQ(header.rate, "144");
  EXPECT_EQ(header.width, 270);
  EXPECT_EQ(header.height, 480);
  EXPECT_EQ(header.seed, 7u);
  EXPECT_TRUE(header.hasStart);
  EXPECT_EQ(header.start, "level 3");
  EXPECT_EQ(header.startTime, 12.5);
  EXPECT_EQ(header.startClock, 13.25);
  ASSERT_TRUE(ReplayFile::Parse(file, "t", out, error)) << error;
  EXPECT_EQ(out.size(), 1u);

  // The header still holds the values of the parse above, so this also checks that Parse clears
  // both flags when the file has no such lines.
  ASSERT_TRUE(ReplayFile::Parse("# vision results\n@1 x\n", "old", out, error, &header)) << error;
  EXPECT_FALSE(header.hasRun);
  EXPECT_FALSE(header.hasStart);
  for (const char* bad :
       {"# run: rate 60", "# run: rate 60, size 540, seed 1", "# run: rate 60, size 5x9, seed -1",
        "# play starts: level 0", "# play starts: level 0 @1", "# play starts: @1/2"}) {
    EXPECT_FALSE(ReplayFile::Parse(std::string("@1 x\n") + bad + "\n", "f.replay", out, error, &header))
        << bad;
    EXPECT_NE(error.find("f.replay, line 2"), std::string::npos) << error;
  }
}

TEST(ReplayFileFormat, WrittenLinesKeepAnyTextOnOneLine) {
  std::string line;
  // The line break and the carriage return each become a space, because a raw break would split
  // one result into two when read back.
  ReplayFile::FormatLine(12.3456, "{\"a\":\n1}\r", line);
  EXPECT_EQ(line, "@12.345600000 {\"a\": 1} \n");
  // The string still holds the previous line, so FormatLine must replace its content, not append
  // to it.
  ReplayFile::FormatLine(0, "", line);
  EXPECT_EQ(line, "@0.000000000 \n");
  // Stamps keep far less than a frame's error: 10000 frames of 1/144 s read back within a microsecond.
  double t = 0;
  for (int i = 0; i < 10000; ++i) t += 1.0 / 144;
  ReplayFile::FormatLine(t, "x", line);
  std::vector<ReplayLine> back;
  std::string why;
  ASSERT_TRUE(ReplayFile::Parse(line, "t", back, why));
  ASSERT_TRUE(back[0].time.has_value());
  // The sum is about 69.44 s. Nine decimals round it by at most half a nanosecond, which fits the
  // tolerance.
  EXPECT_NEAR(*back[0].time, t, 1e-9);
  std::vector<ReplayLine> out;
  std::string error;
  // After a stamp a leading "#" is text, while the header's own lines yield no results.
  ASSERT_TRUE(ReplayFile::Parse(std::string(ReplayFile::kHeader) + "@1.000 #x\n@2.000 \n", "t", out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, "#x");
  EXPECT_EQ(out[1].text, "");
}

TEST(ResultRecorderTest, RecordedRunReplaysTheSameResults) {
  TempDir tmp{"juggle-plugins"};
  const fs::path original = tmp.Path() / "original.replay", recorded = tmp.Path() / "recorded.replay";
  // The blank second line is a result with empty text. The stamps on the next two lines let texts
  // begin with "#" or "@" without being read as a comment or a stamp.
  std::ofstream(original) << "{\"Recog\":[{\"Category\":\"Footwear\",\"x\":20,\"y\":100,\"w\":50,\"h\":80,"
                             "\"score\":0.9}]}\n\n@5 #hash first\n@6 @at first\n{\"Recog\":[]}\n";
  // The file holds five results; the last two empty texts are what the replay gives after its end.
  const std::vector<std::string> texts = {
      "{\"Recog\":[{\"Category\":\"Footwear\",\"x\":20,\"y\":100,\"w\":50,\"h\":80,\"score\":0.9}]}",
      "",
      "#hash first",
      "@at first",
      "{\"Recog\":[]}",
      "",
      ""};

  std::vector<std::string> first;
  {
    ASSERT_TRUE(VisionBackends::Select("replay:" + original.string()));
    ResultRecorder recorder;
    ASSERT_TRUE(recorder.Open(recorded.string()));
    recorder.Attach();
    VisionRun run;
    run.RunUntilResults(texts.size());
    // Must stop the test here when too few results came, since the copy below would run past the
    // end.
    ASSERT_GE(run.results.size(), texts.size()) << "sent " << run.sent;
    first.assign(run.results.begin(), run.results.begin() + static_cast<long>(texts.size()));
    EXPECT_EQ(recorder.count(), run.results.size());
    recorder.Detach();
    // Three more results arrive after Detach, so the run's total must pass the recorder's count.
    run.RunUntilResults(run.results.size() + 3);
    EXPECT_LT(recorder.count(), run.results.size()) << "nothing is recorded once detached";
  }
  EXPECT_EQ(first, texts);
  // The recorder has been destroyed with the block above, so the file is read after its destructor
  // ran.
  const std::string file = ReadFile(recorded);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(file.rfind(ReplayFile::kHeader, 0), 0u);
  EXPECT_NE(file.find("\n@0."), std::string::npos) << "each line carries the game time:\n" << file;

  ASSERT_TRUE(VisionBackends::Select("replay:" + recorded.string()));
  VisionRun again;
  again.RunUntilResults(texts.size());
  ASSERT_GE(again.results.size(), texts.size());
  EXPECT_EQ(std::vector<std::string>(again.results.begin(),
                                     again.results.begin() + static_cast<long>(texts.size())),
            texts);
}

TEST(ResultRecorderTest, FileThatCannotBeCreatedIsAnError) {
  LogCapture cap;
  ResultRecorder recorder;
  EXPECT_FALSE(recorder.Open("no/such/folder/run.replay"));
  EXPECT_EQ(cap.Count(LogLevel::Error, "could not be recorded to 'no/such/folder/run.replay'"), 1);
  // After a failed Open, Record must do nothing and leave the count at 0.
  recorder.Record(1, "ignored while closed");
  EXPECT_EQ(recorder.count(), 0u);
}

}  // namespace
