// The JSON helpers: reading into existing records (the plug-in's result text), writing, and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/comm_func.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace juggle {
namespace {

// A record shaped like the plug-in's detection box (the vision layer's own is tested with it in
// tests/vision).
struct Recognition {
  std::string Category;
  std::string ModelName;
  float x = 0;  // left edge
  float y = 0;  // top edge, measured down from the top of the picture
  float w = 0;
  float h = 0;
  float score = 0;  // confidence, 0 to 1

  template <typename F>
  void JsonFields(F&& field) {
    field("Category", Category);
    field("ModelName", ModelName);
    field("x", x);
    field("y", y);
    field("w", w);
    field("h", h);
    field("score", score);
  }
};

// The plug-in's result record with its list made optional, to see a missing list apart from an empty one.
struct Result {
  std::optional<std::vector<Recognition>> Recog;
  // The callable gets each key with a reference to its member, so one list of fields serves both
  // reading and writing.
  template <typename F>
  void JsonFields(F&& field) {
    field("Recog", Recog);
  }
};

// One member for each kind of value the tests convert: integer, flag, enum, text, list and nested
// record. The defaults matter, since several tests tell "not read" from "read" by them.
struct Settings {
  std::int32_t level = 0;
  bool sound = false;
  CommEnum::ShoesType shoes = CommEnum::ShoesType::DEFAULT;
  std::string name;
  std::vector<int> scores;
  Recognition box;
  template <typename F>
  void JsonFields(F&& field) {
    // The order of these calls is the order of the keys in written text. CompactTextThatReadsBack
    // compares that text literally, so moving or adding a field here changes its expected string.
    field("level", level);
    field("sound", sound);
    field("shoes", shoes);
    field("name", name);
    field("scores", scores);
    field("box", box);
  }
};

TEST(JsonPopulateTest, FillsByKeyIgnoringCaseAndUnknownKeys) {
  Result r;
  LogCapture cap;
  // The unknown keys hold nested objects and arrays, so the reader has to find where each one ends
  // before it can go on to the second entry.
  CommFunc::JsonPopulate(
      R"({"recog":[{"CATEGORY":"foot","modelname":"shoe","X":20,"y":100.5,"w":50,"h":80,"Score":0.9,)"
      R"("extra":{"deep":[1,{"a":[]}]},"more":[[1],[2]]},{"x":1}],"unknown":null})",
      r);
  EXPECT_EQ(cap.Lines().size(), 0u);
  ASSERT_TRUE(r.Recog);
  ASSERT_EQ(r.Recog->size(), 2u);
  const Recognition& b = (*r.Recog)[0];
  EXPECT_EQ(b.Category, "foot");
  EXPECT_EQ(b.ModelName, "shoe");
  // 20, 100.5 and 80 are exact in binary and can be compared with ==. 0.9 is not, hence the
  // tolerant comparison for the score.
  EXPECT_EQ(b.x, 20.f);
  EXPECT_EQ(b.y, 100.5f);
  EXPECT_EQ(b.h, 80.f);
  EXPECT_FLOAT_EQ(b.score, 0.9f);
  EXPECT_EQ((*r.Recog)[1].x, 1.f);
  EXPECT_EQ((*r.Recog)[1].Category, "");  // absent keys keep the new entry's defaults
}

// Two keys that differ only in case, which a lookup ignoring case cannot tell apart by itself.
struct Twin {
  int a = 0, A = 0;
  template <typename F>
  void JsonFields(F&& field) {
    field("a", a);
    field("A", A);
  }
};

TEST(JsonPopulateTest, ExactKeyWinsOverOneThatDiffersInCase) {
  Twin t;
  // The text names A first, the reverse of the field order. A lookup that took the first field
  // matching without case would write 2 and then 1 into a and leave A at 0.
  CommFunc::JsonPopulate(R"({"A":2,"a":1})", t);
  EXPECT_EQ(t.a, 1);
  EXPECT_EQ(t.A, 2);
}

TEST(JsonPopulateTest, TextWithoutTheListLeavesNoList) {
  Result r;
  CommFunc::JsonPopulate(R"({"Other":1})", r);
  EXPECT_FALSE(r.Recog);
  // An empty list still sets the optional, so a caller can tell "no result" from "a result with
  // nothing found".
  CommFunc::JsonPopulate(R"({"Recog":[]})", r);
  ASSERT_TRUE(r.Recog);
  EXPECT_TRUE(r.Recog->empty());
}

TEST(JsonPopulateTest, AListIsRefilledNotAppended) {
  Result r;
  CommFunc::JsonPopulate(R"({"Recog":[{"x":1},{"x":2}]})", r);
  // The same record is read into twice. Appending would leave three entries with x of 1, 2 and 3,
  // instead of the single 3.
  CommFunc::JsonPopulate(R"({"Recog":[{"x":3}]})", r);
  ASSERT_EQ(r.Recog->size(), 1u);
  EXPECT_EQ((*r.Recog)[0].x, 3.f);
}

// A malformed text: one error line with the reader's full message, and what came before the error stays,
// except a list entry that was cut off.
TEST(JsonPopulateTest, MalformedTextLogsOneErrorAndKeepsWhatWasRead) {
  Result r;
  LogCapture cap;
  // The text is 64 characters long and ends right after a colon. Columns count from 1, so the
  // missing value is reported at column 65, one past the last character.
  CommFunc::JsonPopulate(R"({"Recog":[{"x":20,"y":100,"w":50,"h":80,"score":0.9},{"x":7,"y":)", r);
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_EQ(cap.Count(LogLevel::Error,
                      "JSON parse error at line 1, column 65: the input ends where a value was expected."),
            1);
  ASSERT_TRUE(r.Recog);
  // The second entry already had its x of 7 when the text ended, yet it is dropped whole, so a
  // caller never sees a half-filled entry.
  ASSERT_EQ(r.Recog->size(), 1u);
  EXPECT_EQ((*r.Recog)[0].h, 80.f);

  Settings s;
  cap.Clear();
  // The comma after "a" is missing. The name is stored before the reader meets the error, and
  // sound, which comes after it, keeps its default.
  CommFunc::JsonPopulate(R"({"level":4,"name":"a" "sound":true})", s);
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_EQ(s.level, 4);
  EXPECT_EQ(s.name, "a");
  EXPECT_FALSE(s.sound);

  // Text after a complete object is an error too; the object has been filled.
  cap.Clear();
  CommFunc::JsonPopulate(R"({"level":5} trailing)", s);
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_EQ(s.level, 5);
}

// Numbers may come as texts, texts take numbers; a value that cannot fit is one error line naming the path,
// and reading stops there.
TEST(JsonPopulateTest, NumbersAsTextsAndMismatchedValues) {
  // The fragment is looked for only when an error is expected, so the good cases leave it empty.
  struct Case {
    const char* json;
    bool error;
    const char* fragment;
  };
  // The first nine cases must pass without an error and the last nine must give one each. For an
  // integer 7.0 is accepted because it is whole while 1.5 is not, and 99999999999 exceeds the
  // 32-bit maximum of 2147483647. A null is fine for a text or a list but not for a number.
  const Case cases[] = {
      {R"({"box":{"x":"12.5"}})", false, ""},
      {R"({"level":"7"})", false, ""},
      {R"({"level":7.0})", false, ""},
      {R"({"name":12.50})", false, ""},
      {R"({"name":-3})", false, ""},
      {R"({"sound":"TRUE"})", false, ""},
      {R"({"shoes":"fish"})", false, ""},
      {R"({"shoes":4})", false, ""},
      {R"({"name":null,"scores":null})", false, ""},
      {R"({"box":{"x":"abc"}})", true, R"(Error converting value "abc" to type 'float'. Path 'box.x'.)"},
      {R"({"box":{"x":""}})", true, "Path 'box.x'"},
      {R"({"level":1.5})", true, "to type 'integer'. Path 'level'."},
      {R"({"level":99999999999})", true, "Path 'level'"},
      {R"({"level":null})", true, "{null}"},
      {R"({"level":{}})", true, "Unexpected JSON object for type 'integer'. Path 'level'."},
      {R"({"shoes":"BOOTS"})", true, "to type 'ShoesType'"},
      {R"({"scores":[1,"x"]})", true, "Path 'scores[1]'"},
      {R"([1,2])", true, "Unexpected JSON array for type 'object'"},
  };
  for (const Case& c : cases) {
    Settings s;
    // Name and scores start filled, so the null case meets members that already hold something.
    // Record and capture are new for each case, so errors do not add up.
    s.name = "before";
    s.scores = {9};
    LogCapture cap;
    CommFunc::JsonPopulate(c.json, s);
    EXPECT_EQ(cap.Errors(), c.error ? 1 : 0) << c.json;
    if (c.error) {
      EXPECT_EQ(cap.Count(LogLevel::Error, c.fragment), 1) << c.json;
    }
  }
  Settings s;
  CommFunc::JsonPopulate(R"({"box":{"x":"12.5"},"level":"7","name":12.50,"shoes":"fish","sound":"TRUE"})", s);
  EXPECT_EQ(s.box.x, 12.5f);
  EXPECT_EQ(s.level, 7);
  // A number read into a text keeps its digits as written: going through a float would lose the
  // last zero and give "12.5".
  EXPECT_EQ(s.name, "12.50");
  EXPECT_EQ(s.shoes, CommEnum::ShoesType::FISH);
  EXPECT_TRUE(s.sound);

  // Reading stops at the bad value: what came before stays, what came after is not read, and the list keeps
  // only its whole entries.
  LogCapture cap;
  // The record still holds the values read above. The bad value is scores[2], so 1 and 2 are kept,
  // 4 is never reached, and name stays "12.50" instead of becoming "after".
  CommFunc::JsonPopulate(R"({"level":3,"scores":[1,2,"x",4],"name":"after"})", s);
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.scores, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.name, "12.50");
}

TEST(JsonPopulateTest, BlankTextAndNullChangeNothing) {
  Settings s;
  // A value other than the default, so that a reset of the record would show.
  s.level = 3;
  LogCapture cap;
  for (const char* text : {"", "  \n", "null", " null "}) CommFunc::JsonPopulate(text, s);
  EXPECT_EQ(cap.Lines().size(), 0u);
  EXPECT_EQ(s.level, 3);
}

TEST(JsonSerializeTest, CompactTextThatReadsBack) {
  Settings s;
  s.level = 3;
  s.sound = true;
  s.shoes = CommEnum::ShoesType::PENGUIN;
  // The quotes and the line break must be escaped in the written text and restored on reading.
  s.name = "a \"b\"\n";
  s.scores = {1, -2};
  s.box.x = 0.1f;
  s.box.w = 50;
  const std::string text = CommFunc::JsonSerialize(s);
  // The enum is written as its number, 4. A float gets the shortest digits that read back to the
  // same value, so 0.1f gives 0.1 and not 0.10000000149011612, and whole floats keep ".0".
  EXPECT_EQ(text, R"({"level":3,"sound":true,"shoes":4,"name":"a \"b\"\n","scores":[1,-2],)"
                  R"("box":{"Category":"","ModelName":"","x":0.1,"y":0.0,"w":50.0,"h":0.0,"score":0.0}})");
  std::optional<Settings> back = CommFunc::JsonDeserialize<Settings>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, s.name);
  EXPECT_EQ(back->shoes, s.shoes);
  EXPECT_EQ(back->scores, s.scores);
  // An exact comparison on purpose: the written digits must give back the very same float.
  EXPECT_EQ(back->box.x, 0.1f);

  Result empty;
  // An unset optional is written as null; its key is not left out.
  EXPECT_EQ(CommFunc::JsonSerialize(empty), R"({"Recog":null})");
}

TEST(JsonSerializeTest, ErrorsGiveEmptyTextOrNothing) {
  Settings s;
  s.name = "\xff\xfe";  // not UTF-8
  LogCapture cap;
  // A text that cannot be written spoils the whole result: the caller gets an empty string, not a
  // partial record.
  EXPECT_EQ(CommFunc::JsonSerialize(s), "");
  EXPECT_EQ(cap.Errors(), 1);

  cap.Clear();
  // Unlike JsonPopulate, which keeps what was read before the error, this gives no record at all
  // for a malformed text.
  EXPECT_FALSE(CommFunc::JsonDeserialize<Settings>(R"({"level":)"));
  EXPECT_EQ(cap.Errors(), 1);
  // Null and blank texts give no record either, but they are not errors, so the count below stays
  // at 1.
  EXPECT_FALSE(CommFunc::JsonDeserialize<Settings>("null"));
  EXPECT_FALSE(CommFunc::JsonDeserialize<Settings>(""));
  EXPECT_EQ(cap.Errors(), 1);
}

// The reader accepts exactly the texts a strict JSON reader accepts: checked against nlohmann/json on every
// cut and many one-byte changes of a set of texts.
TEST(JsonReadTest, AcceptsWhatAStrictReaderAccepts) {
  // The seeds cover nesting, numbers at and beyond the usual ranges, escapes, raw UTF-8, a byte
  // order mark, broken grammar and byte sequences UTF-8 forbids. Bytes given as \x sit in ordinary
  // literals, because a raw literal would keep the backslash as text.
  const std::vector<std::string> seeds = {
      R"({"Recog":[{"Category":"foot","x":20.5,"y":-1e-3,"w":5E+2,"h":0,"score":0.91}],"ok":true,"n":null})",
      R"([1,-0,0.5,123456789012345678901234567890,-9223372036854775808,18446744073709551615,1e400,1e-400])",
      R"(["a\"b\\c\/\b\f\n\r\t","\u00e9\u20AC\ud83d\ude00",")"
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
      R"(",""])",
      "\xEF\xBB\xBF {\"a\" : [ [ ], { } , [ { \"b\" : [ 1 , 2 ] } ] ] }\n",
      R"({"a":01, "b":1., "c":.5, "d":+1, "e":[1,], "f":{"g":1,}, "h":tru, "i":"\x", "j":"\ud800"})",
      "[\"\xed\xa0\x80\", \"\xc0\xaf\", \"\xf4\x90\x80\x80\", \"\x01\", \"\xe0\x80\x80\"]",
  };
  const char replacements[] = {'"', '\\', ',', ':', '[', ']', '{', '}',
                               '0', '-',  'e', '.', ' ', 'u', 'x', '\x80'};
  int checked = 0;
  // A strict reader rejects a text of white space alone, so the two readers cannot be compared
  // there.
  auto check = [&](const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;  // blank: ours changes nothing
    if (text == "null") return;
    std::string error;
    const bool ours = JsonRead(text, JsonSlot{}, error);
    const bool theirs = nlohmann::json::accept(text);
    EXPECT_EQ(ours, theirs) << "text: " << text << "\nerror: " << error;
    // The error text and the verdict must agree: a refusal explains itself and an accepted text
    // leaves no message.
    EXPECT_EQ(ours, error.empty()) << text;
    ++checked;
  };
  for (const std::string& seed : seeds) {
    // The bound is inclusive, so the last cut is the whole seed unchanged.
    for (std::size_t cut = 0; cut <= seed.size(); ++cut) check(seed.substr(0, cut));
    for (std::size_t i = 0; i < seed.size(); ++i)
      for (char r : replacements) {
        // Starting from a new copy each time keeps the change to one byte. A seed of 100 bytes
        // gives 101 cuts and 100 * 16 = 1600 changed texts.
        std::string changed = seed;
        changed[i] = r;
        check(changed);
      }
  }
  // Fails if the loops or the skips above ever leave too little compared for the test to mean
  // much.
  EXPECT_GT(checked, 5000);
}

class JsonFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (m_Dir / name).string(); }
  test::TempDir m_Tmp{"juggle-json"};
  // Must stay below m_Tmp: members are initialised in the order they are declared, and this one
  // calls m_Tmp.
  const std::filesystem::path& m_Dir = m_Tmp.Path();
};

TEST_F(JsonFileTest, SaveLoadAndPopulate) {
  Settings s;
  s.level = 12;
  s.scores = {4};
  const std::string path = PathOf("settings.json");
  CommFunc::JsonSavePath(s, path);
  std::optional<Settings> loaded = CommFunc::JsonLoadPath<Settings>(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->level, 12);
  Settings target;
  EXPECT_TRUE(CommFunc::JsonPopulatePath(path, target));
  EXPECT_EQ(target.scores, s.scores);

  // Saving again replaces the file.
  s.level = 1;
  // The new text is one character shorter, 1 in place of 12. If the old file were overwritten
  // without being cut, its last brace would remain and make the text malformed.
  CommFunc::JsonSavePath(s, path);
  EXPECT_EQ(CommFunc::JsonLoadPath<Settings>(path)->level, 1);
}

TEST_F(JsonFileTest, MissingFileIsSilentAndChangesNothing) {
  LogCapture cap;
  EXPECT_FALSE(CommFunc::JsonLoadPath<Settings>(PathOf("none.json")));
  Settings target;
  target.level = 5;
  EXPECT_FALSE(CommFunc::JsonPopulatePath(PathOf("none.json"), target));
  EXPECT_FALSE(CommFunc::JsonPopulatePath(m_Dir.string(), target));  // a folder is no file
  EXPECT_EQ(target.level, 5);
  EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST_F(JsonFileTest, MalformedFileLogsOneErrorAndStillCountsAsRead) {
  const std::string path = PathOf("bad.json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(path) << "\xEF\xBB\xBF{\"level\":8,";  // with a byte order mark
  Settings target;
  LogCapture cap;
  // The result tells whether the file was read, not whether its text was well formed. The level
  // read before the error is kept, while JsonLoadPath below gives nothing for the same file.
  EXPECT_TRUE(CommFunc::JsonPopulatePath(path, target));
  EXPECT_EQ(cap.Errors(), 1);
  EXPECT_EQ(target.level, 8);
  cap.Clear();
  EXPECT_FALSE(CommFunc::JsonLoadPath<Settings>(path));
  EXPECT_EQ(cap.Errors(), 1);
}

TEST_F(JsonFileTest, FileErrorsAreLoggedWithTheirMessage) {
  LogCapture cap;
  // Saving does not create missing folders. The fragment checked below is the system's own message
  // for a missing path.
  CommFunc::JsonSavePath(Settings{}, PathOf("no/such/folder/x.json"));
  ASSERT_EQ(cap.Errors(), 1);
  EXPECT_TRUE(cap.Contains("No such file or directory"));
}

}  // namespace
}  // namespace juggle
