/*
 * Runs the detect command in-process on folders of rendered leg pictures and reads back what it
 * prints: a tab-separated line per picture on stdout (file name, result JSON, warning), and the
 * timing line or errors on stderr. WriteSequence makes the input, Lines splits the captured text,
 * and LastBoxes reduces a run to the boxes of its last picture, so that runs with different
 * options can be compared. A capture has to start before RunDetect and be fetched after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/detect_tool.h"
#include "foundation/comm_func.h"
#include "plugins/leg_sequences.h"
#include "support/temp_dir.h"
#include "vision/native_detect_data.h"

using namespace juggle;
namespace fs = std::filesystem;

namespace {

// A folder of the first pictures of a leg sequence, named so that name order and number order differ.
void WriteSequence(const fs::path& dir, int frames) {
  juggle::testing::SequenceSpec spec = juggle::testing::EvaluationSet()[1];
  spec.motionBlur = false;
  juggle::testing::LegSequence sequence(spec);
  juggle::testing::SequenceFrame frame;
  for (int i = 0; i < frames; ++i) {
    sequence.Render(i, frame);
    // The number is not padded: as text shot10.ppm sorts before shot2.ppm, while the first test
    // expects picture 2 on the third line.
    std::ofstream out(dir / ("shot" + std::to_string(i) + ".ppm"), std::ios::binary);
    out << "P6\n"
        << juggle::testing::LegSequence::kWidth << " " << juggle::testing::LegSequence::kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(frame.rgb.data()),
              static_cast<std::streamsize>(frame.rgb.size()));
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The newline that ends the last line adds no empty entry, so 40 printed lines give 40 strings.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DetectTool, WritesOneResultLinePerPictureInOrderAndDrawsThem) {
  const test::TempDir tmp("juggle-detect");
  const fs::path pictures = tmp.Path() / "walk";
  fs::create_directories(pictures);
  WriteSequence(pictures, 40);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = RunDetect({pictures.string(), "--draw", (tmp.Path() / "drawn").string()});
  const std::vector<std::string> errors = Lines(::testing::internal::GetCapturedStderr());
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
  EXPECT_EQ(code, 0);
  // The run ends with one line of the time per picture (conversion and detection).
  ASSERT_FALSE(errors.empty());
  double p50 = -1, p99 = -1;
  int count = 0;
  // sscanf returns how many figures it filled, so 3 shows that the wording matched up to the last
  // of them.
  EXPECT_EQ(std::sscanf(errors.back().c_str(), "detect: %d pictures, per picture p50 %lf ms, p99 %lf ms",
                        &count, &p50, &p99),
            3)
      << errors.back();
  EXPECT_EQ(count, 40);
  EXPECT_GT(p50, 0);
  EXPECT_LE(p50, p99);
  ASSERT_EQ(lines.size(), 40u);
  int withTwoShoes = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::size_t tab = line.find('\t'), tab2 = line.rfind('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, tab), "shot" + std::to_string(i) + ".ppm");
    // The result is what lies between the first and the last tab: with tabs at 9 and 50 it is the
    // 40 characters from 10.
    const std::string result = line.substr(tab + 1, tab2 - tab - 1);
    NativeDetectData data;
    CommFunc::JsonPopulate(result, data);
    if (i < 3) {
      EXPECT_EQ(data.Status, "calibrating") << "the empty floor is learned first";
    }
    withTwoShoes += data.Recog.size() == 2 ? 1 : 0;
    EXPECT_EQ(line.substr(tab2 + 1), "") << "no warning on this walk";
    EXPECT_TRUE(fs::exists(tmp.Path() / "drawn" / "walk" / ("shot" + std::to_string(i) + ".png")));
  }
  EXPECT_GE(withTwoShoes, 15) << "the player has walked in by the last pictures";
}

// The boxes of the last picture of a run over the folder with these options.
std::vector<Recognition> LastBoxes(const fs::path& pictures, std::vector<std::string> options) {
  options.insert(options.begin(), pictures.string());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunDetect(options), 0);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
  // A run that printed nothing gives no boxes, which the caller's check for an empty list turns
  // into a failure.
  if (lines.empty()) return {};
  const std::string& line = lines.back();
  NativeDetectData data;
  CommFunc::JsonPopulate(line.substr(line.find('\t') + 1, line.rfind('\t') - line.find('\t') - 1), data);
  return data.Recog;
}

// Mirroring is the default and both switches say what they do: the boxes of --no-mirror are those of
// --mirror reflected across the picture's middle.
TEST(DetectTool, MirrorsByDefaultAndBothSwitchesAreExplicit) {
  const test::TempDir tmp("juggle-detect-mirror");
  const fs::path pictures = tmp.Path() / "walk";
  fs::create_directories(pictures);
  WriteSequence(pictures, 30);
  const std::vector<Recognition> byDefault = LastBoxes(pictures, {});
  // These two runs pass both switches in opposite orders, so they also show that the last one
  // given decides.
  const std::vector<Recognition> mirrored = LastBoxes(pictures, {"--no-mirror", "--mirror"});
  const std::vector<Recognition> plain = LastBoxes(pictures, {"--mirror", "--no-mirror"});
  ASSERT_FALSE(mirrored.empty());
  ASSERT_EQ(byDefault.size(), mirrored.size());
  // The same pictures under the same setting must give the same boxes, so x is compared exactly;
  // the reflected boxes below get 3 pixels of slack.
  for (std::size_t i = 0; i < mirrored.size(); ++i) EXPECT_EQ(byDefault[i].x, mirrored[i].x);
  ASSERT_EQ(plain.size(), mirrored.size());
  const float width = 224;  // the detection picture
  for (const Recognition& m : mirrored) {
    bool reflected = false;
    // A box's left edge reflects to width - x - w: x 50 and w 40 give 224 - 50 - 40 = 134, which
    // matches a mirrored x from 131 to 137. Each plain box is tried, as reflection need not keep
    // the boxes' order.
    for (const Recognition& p : plain)
      reflected |= std::abs((width - p.x - p.w) - m.x) <= 3 && std::abs(p.y - m.y) <= 3;
    EXPECT_TRUE(reflected) << "no box of --no-mirror reflects the one at x " << m.x;
  }

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunDetect({"--help"}), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find("--mirror "), std::string::npos) << help;
  EXPECT_NE(help.find("(the default)"), std::string::npos) << help;
  EXPECT_NE(help.find("--no-mirror"), std::string::npos) << help;
}

TEST(DetectTool, SaysWhatIsWrongWithItsArguments) {
  EXPECT_TRUE(IsDetectCommand({"detect", "x"}));
  EXPECT_FALSE(IsDetectCommand({"--headless"}));
  ::testing::internal::CaptureStderr();
  // Arguments that cannot be understood give 2; a well-formed call naming a missing input gives 1.
  // The three runs share one capture, so each message is searched for in the whole text.
  EXPECT_EQ(RunDetect({}), 2);
  EXPECT_EQ(RunDetect({"x", "--bogus"}), 2);
  EXPECT_EQ(RunDetect({"no/such/folder"}), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("give at least one folder"), std::string::npos) << err;
  EXPECT_NE(err.find("unknown option '--bogus'"), std::string::npos) << err;
  EXPECT_NE(err.find("'no/such/folder' is neither a camera number, a folder nor a file"), std::string::npos)
      << err;
}

}  // namespace
