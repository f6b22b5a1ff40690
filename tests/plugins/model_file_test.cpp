/*
 * Holds the reading of model and label files to what callers rely on: the shipped files read
 * silently, a bad line costs only itself, and a missing file is an error. A LogCapture set up
 * before the reading collects the messages, so values and warnings are checked together. Lines
 * without a usable key are reported while parsing, whereas a bad value is reported when a typed
 * getter asks for it, since the message names that caller's fallback.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/debug_log.h"
#include "plugins/model_file.h"
#include "plugins/shoe_detector.h"
#include "vision/aos_manager.h"

using namespace juggle;
namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(JUGGLE_SOURCE_DIR) / "data" / "streaming";

TEST(ModelFileTest, ShippedFilesReadWithoutComplaint) {
  LogCapture cap;
  for (std::string_view f : AOSManager::kModelFiles) EXPECT_TRUE(fs::exists(kShipped / f)) << f;
  ModelFile de, cl;
  ASSERT_TRUE(ModelFile::Load((kShipped / "de_model.tflite").string(), de));
  ASSERT_TRUE(ModelFile::Load((kShipped / "cl_model.tflite").string(), cl));
  EXPECT_EQ(de.Text("format", ""), "juggle-detector 2");
  EXPECT_EQ(cl.Text("format", ""), "juggle-classifier 1");
  // The shipped settings are the detector's built-in ones, as the file says.
  const ShoeDetectorSettings shipped = ShoeDetectorSettings::FromModel(de), builtIn;
  EXPECT_EQ(shipped.calibrationFrames, builtIn.calibrationFrames);
  EXPECT_EQ(shipped.minCalibrationFrames, builtIn.minCalibrationFrames);
  EXPECT_DOUBLE_EQ(shipped.threshold, builtIn.threshold);
  EXPECT_DOUBLE_EQ(shipped.noiseFloor, builtIn.noiseFloor);
  EXPECT_DOUBLE_EQ(shipped.shadowMin, builtIn.shadowMin);
  EXPECT_DOUBLE_EQ(shipped.shadowMax, builtIn.shadowMax);
  EXPECT_DOUBLE_EQ(shipped.trouserShare, builtIn.trouserShare);
  EXPECT_DOUBLE_EQ(shipped.searchTop, builtIn.searchTop);
  EXPECT_EQ(shipped.minArea, builtIn.minArea);
  EXPECT_EQ(shipped.darkLevel, builtIn.darkLevel);
  for (const char* labels : {"de_label.txt", "cl_label.txt"}) {
    std::vector<std::string> l;
    ASSERT_TRUE(LoadLabels((kShipped / labels).string(), l));
    EXPECT_EQ(l, std::vector<std::string>{"Footwear"}) << labels;
  }
  // The streamed text is evaluated only when the check fails, so Lines()[0] is not reached on an
  // empty list.
  EXPECT_TRUE(cap.Lines().empty()) << cap.Lines()[0].text;
}

TEST(ModelFileTest, MalformedLinesAndValuesAreReportedAndSkipped) {
  LogCapture cap;
  ModelFile f = ModelFile::Parse(
      "a = 1\n"
      "  b=two words   # comment\n"
      "just words\n"
      "= 3\n"
      "a = 4\n"
      "n = 1.5x\n"
      "flag = maybe\n"
      "misspelt = 1\n",
      "test.tflite");
  // Six lines have a key, but the second 'a' replaces the first, which leaves a, b, n, flag and
  // misspelt.
  EXPECT_EQ(f.entries().size(), 5u);
  EXPECT_EQ(f.Integer("a", 0), 4);
  EXPECT_EQ(f.Text("b", ""), "two words");
  EXPECT_EQ(cap.Count(LogLevel::Warning, "test.tflite, line 3: expected 'key = value'"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "test.tflite, line 4"), 1);
  // A number must use up the whole text: '1.5x' gives the fallback 7, not 1.5.
  EXPECT_EQ(f.Number("n", 7), 7);
  EXPECT_TRUE(cap.Contains("'n' should be a number but is '1.5x'; 7 is used"));
  EXPECT_TRUE(f.Flag("flag", true));
  EXPECT_TRUE(cap.Contains("'flag' should be 0 or 1"));
  EXPECT_EQ(f.Integer("absent", 9), 9);
  // Dropping the earlier warnings lets the size check below count what WarnUnknown alone reports.
  cap.Clear();
  f.WarnUnknown({"a", "b", "n", "flag"});
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_TRUE(cap.Contains("unknown key 'misspelt'"));
}

TEST(ModelFileTest, MissingFilesAreErrors) {
  LogCapture cap;
  ModelFile f;
  EXPECT_FALSE(ModelFile::Load("no/such.tflite", f));
  std::vector<std::string> labels;
  EXPECT_FALSE(LoadLabels("no/such.txt", labels));
  EXPECT_EQ(cap.Errors(), 2);
}

}  // namespace
