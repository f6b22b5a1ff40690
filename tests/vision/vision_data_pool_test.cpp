// The detection pool: acceptance, the limit of two, overlap, memory, warnings, labelling and the conversion
// to screen pixels.
#include "vision/vision_data_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/format.h"
#include "platform/widgets/ui_label.h"
#include "vision/vision_fixture.h"
#include "vision/vision_warning_text.h"

namespace juggle {
namespace {

using CommEnum::FootType;
using testing::VisionWorld;

// The doubled braces come out as single ones, giving one JSON object for Result to put in its
// list.
std::string Box(float x, float y, float w, float h, float score) {
  return Format(
      R"({{"Category":"Footwear","ModelName":"Footwear","x":{0},"y":{1},"w":{2},"h":{3},"score":{4}}})", x, y,
      w, h, score);
}

// Puts a comma before each box but the first; without boxes it gives {"Recog":[]}, which is not
// the same to the pool as an empty text.
std::string Result(const std::vector<std::string>& boxes) {
  std::string text = "{\"Recog\":[";
  for (std::size_t i = 0; i < boxes.size(); ++i) text += (i ? "," : "") + boxes[i];
  return text + "]}";
}

// What the pool's subscribers were handed.
struct Subscriber {
  // An empty last can mean a null list or a list without boxes; nulls tells the two apart. The
  // list is copied, so a test can look at it after the call has returned.
  int calls = 0;
  int nulls = 0;
  std::vector<VisionData> last;
  void OnNativeVision(const VisionDataPool::VisionList* list, const VisionResult&) {
    ++calls;
    if (!list) {
      ++nulls;
      last.clear();
      return;
    }
    last = *list;
  }
};

// Screen pixels equal detection pixels, so the boxes read back as they were sent.
class PoolTest : public ::testing::Test {
 protected:
  // Boxes are divided by the detection ratio times the pool's ratio, so with both at 1 an x of 10
  // stays 10 and the tests can compare exact values.
  PoolTest() {
    pool->ratio = 1;
    pool->SetDetectionRatio(Vec2{1, 1});
    GameObject& warningObject = CreateGameObject("VisionWarning");
    CreateGameObject("Label", &warningObject.transform()).AddComponent<UILabel>();
    warningObject.AddComponent<VisionWarningText>();
    pool->onNativeVision.AddListener(&subscriber, &Subscriber::OnNativeVision);
  }
  // This body runs before the members are destroyed. The subscriber is declared last and so goes
  // first, while the world still stands, so it has to leave the pool's listeners here.
  ~PoolTest() override { pool->onNativeVision.RemoveListener(&subscriber, &Subscriber::OnNativeVision); }

  void Send(const std::string& text) { pool->OnNativeVision(text); }
  // Keeps the pool's own order, so a comparison checks the sorting from left to right as well as
  // which boxes are there.
  std::vector<float> Xs() const {
    std::vector<float> xs;
    for (const VisionData& d : pool->visionData) xs.push_back(d.rect.x);
    return xs;
  }

  // Has to stay above pool, whose initialiser reads world.pool; members are set up in the order
  // they are declared.
  VisionWorld world;
  VisionDataPool* pool = world.pool;
  Subscriber subscriber;
};

// The cases stand on both sides of each bound: the height must lie between 40 and 200, the width
// between 20 and 150, y above 0 and the score above 0.4, with the limits themselves refused. JSON
// has no number for NaN or infinity, so those values come as quoted texts.
TEST_F(PoolTest, AcceptsOnlyBoxesStrictlyInsideEveryBound) {
  struct Case {
    const char* what;
    std::string box;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"inside every bound", Box(10, 100, 50, 80, 0.9f), true},
      {"h 40", Box(10, 100, 50, 40, 0.9f), false},
      {"h 41", Box(10, 100, 50, 41, 0.9f), true},
      {"h 200", Box(10, 100, 50, 200, 0.9f), false},
      {"h 199", Box(10, 100, 50, 199, 0.9f), true},
      {"w 20", Box(10, 100, 20, 80, 0.9f), false},
      {"w 21", Box(10, 100, 21, 80, 0.9f), true},
      {"w 150", Box(10, 100, 150, 80, 0.9f), false},
      {"w 149", Box(10, 100, 149, 80, 0.9f), true},
      {"y 0", Box(10, 0, 50, 80, 0.9f), false},
      {"y 0.5", Box(10, 0.5f, 50, 80, 0.9f), true},
      {"score 0.4", Box(10, 100, 50, 80, 0.4f), false},
      {"score 0.41", Box(10, 100, 50, 80, 0.41f), true},
      {"x not a number", R"({"x":"NaN","y":100,"w":50,"h":80,"score":0.9})", false},
      {"x infinite", R"({"x":"-Infinity","y":100,"w":50,"h":80,"score":0.9})", false},
      {"y infinite", R"({"x":10,"y":"inf","w":50,"h":80,"score":0.9})", false},
  };
  for (const Case& c : cases) {
    // Without this, a box accepted in an earlier case could be re-added from memory and make a
    // refused one look accepted.
    pool->ClearVisionData();
    Send(Result({c.box}));
    EXPECT_EQ(pool->visionData.size(), c.accepted ? 1u : 0u) << c.what;
  }
}

// The last box is 250 high, which brings up the too-close warning in the warning cases further
// down. Here two places are already taken and a third acceptable box has been seen, so it brings
// up none.
TEST_F(PoolTest, ThreeAcceptableEntriesUseTheFirstTwoAndNeitherMemoryNorWarnings) {
  Send(Result({Box(170, 100, 40, 80, 0.9f)}));
  Send(Result({Box(100, 100, 50, 80, 0.9f), Box(10, 100, 50, 80, 0.9f), Box(40, 250, 50, 80, 0.9f),
               Box(60, 100, 50, 250, 0.9f)}));
  EXPECT_EQ(Xs(), (std::vector<float>{10, 100}));  // the first two, sorted; the remembered box stays out
  EXPECT_FALSE(VisionWarningText::isEnable());
}

// The second box covers x 30 to 80 and y 120 to 200 and so cuts into the first, which ends at x 60
// and y 180. It is removed but has used up the second place, so the box at 100 stays out although
// it overlaps neither.
TEST_F(PoolTest, AnOverlappingSecondEntryIsRemovedButCountsTowardTheLimit) {
  Send(Result({Box(170, 100, 40, 80, 0.9f)}));
  Send(Result({Box(10, 100, 50, 80, 0.9f), Box(30, 120, 50, 80, 0.9f), Box(100, 100, 50, 80, 0.9f),
               Box(60, 100, 50, 250, 0.9f)}));
  EXPECT_EQ(Xs(), (std::vector<float>{10}));
  EXPECT_EQ(pool->visionData[0].footType, FootType::RIGHT);
  EXPECT_FALSE(VisionWarningText::isEnable());

  // Boxes that only touch do not overlap.
  pool->ClearVisionData();
  // The first box ends at x 60 and y 180, exactly where the second begins, so they share one
  // corner and both stay.
  Send(Result({Box(10, 100, 50, 80, 0.9f), Box(60, 180, 50, 80, 0.9f)}));
  EXPECT_EQ(Xs(), (std::vector<float>{10, 60}));
}

TEST_F(PoolTest, LabelsASingleDetectionRightAndTwoBySide) {
  // Sent with the right-hand box first, so the labels must come from the position and not from the
  // order in the text.
  Send(Result({Box(150, 100, 50, 80, 0.9f), Box(10, 100, 50, 80, 0.9f)}));
  ASSERT_EQ(Xs(), (std::vector<float>{10, 150}));
  EXPECT_EQ(pool->visionData[0].footType, FootType::LEFT);
  EXPECT_EQ(pool->visionData[1].footType, FootType::RIGHT);

  // One fresh box claims the remembered right one; the remembered left one is re-added.
  Send(Result({Box(152, 102, 50, 80, 0.9f)}));
  ASSERT_EQ(Xs(), (std::vector<float>{10, 152}));
  EXPECT_EQ(pool->visionData[0].footType, FootType::LEFT);
  EXPECT_EQ(pool->visionData[1].footType, FootType::RIGHT);

  // A single remembered detection is the right foot too.
  pool->ClearVisionData();
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  // The pool's list is also its memory, so a wrong label planted here shows whether a re-added box
  // is labelled anew.
  pool->visionData[0].footType = FootType::LEFT;
  Send("{}");
  ASSERT_EQ(Xs(), (std::vector<float>{10}));
  EXPECT_EQ(pool->visionData[0].footType, FootType::RIGHT);
  EXPECT_EQ(subscriber.last.size(), 1u);
}

// Each case starts with one remembered box at x 170. If it comes back, no warning held it off. A
// box both too large and too high gives the too-close text, and a score of 0.4 is too low to bring
// up a warning, so the last two cases get the remembered box back.
TEST_F(PoolTest, ShowsTheWarningsAndReAddsNothingWhileOneShows) {
  struct Case {
    const char* what;
    std::vector<std::string> boxes;
    std::string_view warning;  // empty: none
    std::vector<float> xs;
  };
  const std::vector<Case> cases = {
      {"too large beside an accepted one",
       {Box(10, 100, 50, 80, 0.9f), Box(100, 100, 60, 250, 0.9f)},
       VisionDataPool::kTooCloseText,
       {10}},
      {"too wide", {Box(100, 100, 160, 80, 0.9f)}, VisionDataPool::kTooCloseText, {}},
      {"too large and too high", {Box(100, -3, 60, 250, 0.9f)}, VisionDataPool::kTooCloseText, {}},
      {"too high", {Box(100, -3, 50, 80, 0.5f)}, VisionDataPool::kTooHighText, {}},
      {"too large but unsure", {Box(100, 100, 60, 250, 0.4f)}, "", {170}},
      {"too high but unsure", {Box(100, -3, 50, 80, 0.4f)}, "", {170}},
  };
  for (const Case& c : cases) {
    pool->ClearVisionData();
    Send(Result({Box(170, 100, 40, 80, 0.9f)}));  // remembered at the next result unless a warning shows
    Send(Result(c.boxes));
    EXPECT_EQ(VisionWarningText::isEnable(), !c.warning.empty()) << c.what;
    if (!c.warning.empty()) {
      EXPECT_EQ(VisionWarningText::text(), c.warning) << c.what;
    }
    EXPECT_EQ(Xs(), c.xs) << c.what;
  }
  // The next result hides the warning again.
  Send(Result({Box(100, -3, 50, 80, 0.5f)}));
  ASSERT_TRUE(VisionWarningText::isEnable());
  Send("{}");
  EXPECT_FALSE(VisionWarningText::isEnable());
}

// The second text has both a dark picture and a box 250 high, and the foot warning wins. The
// calibrating status brings up no warning but is kept in the record until the next result.
TEST_F(PoolTest, APictureTooDarkShowsItsOwnWarningUnlessAFootWarningShows) {
  Send(R"({"Recog":[],"Warning":"dark"})");
  EXPECT_TRUE(VisionWarningText::isEnable());
  EXPECT_EQ(VisionWarningText::text(), VisionDataPool::kTooDarkText);
  EXPECT_EQ(pool->lastWarning, VisionDataPool::Warning::TooDark);
  Send(R"({"Recog":[{"x":100,"y":100,"w":60,"h":250,"score":0.9}],"Warning":"dark"})");
  EXPECT_EQ(VisionWarningText::text(), VisionDataPool::kTooCloseText);
  EXPECT_EQ(pool->lastWarning, VisionDataPool::Warning::TooClose);
  Send(R"({"Recog":[],"Status":"calibrating"})");
  EXPECT_FALSE(VisionWarningText::isEnable());
  EXPECT_EQ(pool->lastWarning, VisionDataPool::Warning::None);
  EXPECT_EQ(pool->nativeVisionData.Status, "calibrating");
  Send("{}");
  EXPECT_EQ(pool->nativeVisionData.Status, "") << "a result without a status clears the last one";
}

// An empty text hands on a null list and forgets the remembered box. The {"Recog":[]} after it
// therefore finds nothing to re-add, but still hands on a list, so the calls come to 3 and the
// nulls stay at 1.
TEST_F(PoolTest, AnEmptyTextHandsNoListAndLosesTheMemory) {
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  Send("");
  EXPECT_EQ(subscriber.nulls, 1);
  EXPECT_TRUE(pool->visionData.empty());
  EXPECT_TRUE(pool->nativeVisionData.Recog.empty());

  Send(R"({"Recog":[]})");
  EXPECT_EQ(subscriber.calls, 3);
  EXPECT_EQ(subscriber.nulls, 1);
  EXPECT_TRUE(subscriber.last.empty());
}

TEST_F(PoolTest, ARememberedDetectionIsReAddedFor39ResultsAndDroppedAtThe40th) {
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  EXPECT_EQ(pool->visionData[0].lifetime, 40);
  // Each result without the foot takes one off the lifetime of 40: 39 after the first, 1 after the
  // 39th. The next would bring it to 0, and the box is dropped.
  for (int k = 1; k <= 39; ++k) {
    Send(R"({"Recog":[]})");
    ASSERT_EQ(pool->visionData.size(), 1u) << "result " << k;
    EXPECT_EQ(pool->visionData[0].lifetime, 40 - k);
  }
  Send(R"({"Recog":[]})");
  EXPECT_TRUE(pool->visionData.empty());
}

TEST_F(PoolTest, AFreshDetectionClaimsTheClosestRememberedOneAndTheFirstOfEquals) {
  Send(Result({Box(10, 100, 40, 80, 0.9f), Box(110, 100, 40, 80, 0.9f)}));
  // The new box is 50 from each remembered one and, being 40 wide, overlaps neither. Claiming the
  // one at 110 instead would have given 10 and 60.
  Send(Result({Box(60, 100, 40, 80, 0.9f)}));  // exactly between the two: the first remembered is claimed
  EXPECT_EQ(Xs(), (std::vector<float>{60, 110}));
}

TEST_F(PoolTest, ReadsKeysInAnyCaseAndKeepsWhatWasReadBeforeAnError) {
  // The quoted "10" is read as a number, and the unknown field with its nested list is passed over
  // without spoiling the box.
  Send(R"({"RECOG":[{"X":"10","Y":100,"W":50,"H":80,"SCORE":0.9,"category":"Footwear","modelname":"Foot",)"
       R"("extra":{"a":[1,2]}}]})");
  ASSERT_EQ(pool->visionData.size(), 1u);
  EXPECT_EQ(pool->visionData[0].rect, (Rect{10, 100, 50, 80}));
  EXPECT_EQ(pool->visionData[0].category, "Footwear");
  EXPECT_EQ(pool->visionData[0].name, "Foot");

  LogCapture log;
  pool->ClearVisionData();
  const std::uint64_t badBefore = pool->stats.bad;
  // The text breaks off inside the second box, after the first is complete, so the first must
  // still reach the pool.
  Send(R"({"Recog":[)" + Box(10, 100, 50, 80, 0.9f) + R"(,{"x":20,"y":)");
  // One warning that names the source and the problem; no error (and so no stack trace).
  EXPECT_EQ(log.Errors(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Bad vision result from the vision plug-in: JSON parse error"), 1);
  EXPECT_EQ(Xs(), (std::vector<float>{10}));

  // A "Recog" that is not a list: counted (within the same second no new line), and the result has no boxes.
  pool->ClearVisionData();
  Send(R"({"Recog":5})");
  EXPECT_EQ(pool->stats.bad, badBefore + 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Bad vision result"), 1);
  EXPECT_TRUE(pool->visionData.empty());
  EXPECT_TRUE(subscriber.last.empty());
}

// A result dropped for want of a ratio never reaches the subscribers, so the call count stands
// still; the second drop adds no second line to the log.
TEST_F(PoolTest, WithoutADetectionRatioAResultWithBoxesIsDropped) {
  pool->SetDetectionRatio(std::nullopt);
  LogCapture log;
  const int before = subscriber.calls;
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  EXPECT_EQ(subscriber.calls, before);
  EXPECT_TRUE(pool->visionData.empty());
  EXPECT_EQ(log.Count(LogLevel::Warning, "no usable detection ratio"), 1);

  // A result without boxes needs no ratio.
  Send(R"({"Recog":[]})");
  EXPECT_EQ(subscriber.calls, before + 1);

  // Nor does a zero ratio (no camera gave the detection size) place boxes at infinity.
  pool->SetDetectionRatio(Vec2{0, 0});
  Send(Result({Box(10, 100, 50, 80, 0.9f)}));
  EXPECT_EQ(subscriber.calls, before + 1);
}

TEST_F(PoolTest, ConvertsToScreenPixelsOfA1080x2340Screen) {
  // As the controller sets it for a 224 x 400 detection picture.
  const float r = world.native->_ratio;
  ASSERT_FLOAT_EQ(r, 720.f / 1080.f);
  pool->ratio = r;
  // The factor r cancels out in the conversion, leaving screen size over picture size: x is 20 x
  // 1080 / 224 = 96.43, y is 100 x 2340 / 400 = 585, the width is 50 x 1080 / 224 = 241.07 and the
  // height is 80 x 2340 / 400 = 468.
  pool->SetDetectionRatio(Vec2{224.f / (r * 1080.f), 400.f / (r * 2340.f)});
  Send(Result({Box(20, 100, 50, 80, 0.9f)}));
  ASSERT_EQ(pool->visionData.size(), 1u);
  const Rect& rect = pool->visionData[0].rect;
  EXPECT_NEAR(rect.x, 96.43f, 0.01f);
  EXPECT_NEAR(rect.y, 585.f, 0.01f);
  EXPECT_NEAR(rect.width, 241.07f, 0.01f);
  EXPECT_NEAR(rect.height, 468.f, 0.01f);
}

}  // namespace
}  // namespace juggle
