/*
 * Reads the same JSON texts with ReadNativeDetectData and with CommFunc::TryJsonPopulate and
 * requires the same answer, error text and record from both. Ours runs the first on a record full
 * of leftovers and General runs the second on a fresh one, so a leftover that survives shows as a
 * difference in ExpectSame. Two of the three tests also pass a flag that comes back false when the
 * quick path read the text; without it, a reader that handed each text to the general one would
 * pass unnoticed.
 */
#include "vision/native_detect_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/comm_func.h"

namespace juggle {
namespace {

// Comparing with == would call 0.0 and -0.0 equal and a NaN unequal to itself. The bits keep the
// zeros apart (0x00000000 and 0x80000000), and memcpy gets at them without breaking the aliasing
// rules.
std::uint32_t Bits(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

struct Outcome {
  bool ok = false;
  std::string error;
  NativeDetectData data;
};

// The general JSON reader on an emptied record: what the result reader must give.
Outcome General(std::string_view text) {
  Outcome o;
  o.ok = CommFunc::TryJsonPopulate(text, o.data, o.error);
  return o;
}

// The result reader, on a record that holds an earlier result (it must be emptied first).
Outcome Ours(std::string_view text, bool* general = nullptr) {
  Outcome o;
  // With three entries already there, {} must bring the list down to none, and a text such as
  // {"Recog":[{}]} must not let the 99 show through in a field it leaves out.
  o.data.Recog.resize(3);
  o.data.Recog[0].x = 99;
  o.data.Recog[1].Category = "stale";
  o.data.Status = "calibrating";
  o.data.Warning = "dark";
  o.ok = ReadNativeDetectData(text, o.data, o.error, general);
  return o;
}

// Equal bit for bit: every text, every float's bits (signed zeros and NaNs included), the answer and the
// error.
void ExpectSame(std::string_view text, const Outcome& a, const Outcome& b) {
  SCOPED_TRACE(std::string(text));
  EXPECT_EQ(a.ok, b.ok);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.data.Status, b.data.Status);
  EXPECT_EQ(a.data.Warning, b.data.Warning);
  // The loop indexes both lists by the size of the first, so unequal sizes have to end the
  // comparison here. The caller still goes on to its next text.
  ASSERT_EQ(a.data.Recog.size(), b.data.Recog.size());
  for (std::size_t i = 0; i < a.data.Recog.size(); ++i) {
    const Recognition& r = a.data.Recog[i];
    const Recognition& s = b.data.Recog[i];
    EXPECT_EQ(r.Category, s.Category) << i;
    EXPECT_EQ(r.ModelName, s.ModelName) << i;
    EXPECT_EQ(Bits(r.x), Bits(s.x)) << i << ": " << r.x << " vs " << s.x;
    EXPECT_EQ(Bits(r.y), Bits(s.y)) << i;
    EXPECT_EQ(Bits(r.w), Bits(s.w)) << i;
    EXPECT_EQ(Bits(r.h), Bits(s.h)) << i;
    EXPECT_EQ(Bits(r.score), Bits(s.score)) << i;
  }
}

constexpr const char* PLUGIN_TEXT =
    R"({"Recog":[{"Category":"Footwear","ModelName":"Footwear","x":63.18,"y":308.88,"w":47.79,"h":56.00,)"
    R"("score":0.900},{"Category":"Footwear","ModelName":"Footwear","x":118.14,"y":311.78,"w":47.79,)"
    R"("h":56.00,"score":0.900}]})";

// Several numbers sit where conversion gets hard: 9007199254740993 is 2^53 + 1, the first whole
// number a double cannot hold, 16777217 is 2^24 + 1, the same for a float, and
// 18446744073709551615 is the largest unsigned 64-bit value, followed by the one just past it.
TEST(NativeDetectDataTest, PluginTextsAreReadByTheQuickPathBitForBitAsTheGeneralReader) {
  // The texts the plug-ins send, and the other shapes the quick path takes.
  const std::vector<std::string> texts = {
      PLUGIN_TEXT,
      R"({"Recog":[]})",
      R"({})",
      R"({"Recog":[{}]})",
      R"({"Status":"calibrating","Recog":[]})",
      R"({"Recog":[{"x":1,"y":2,"w":3,"h":4,"score":1}],"Warning":"dark"})",
      " \t\r\n{ \"recog\" : [ { \"X\" : -0 , \"Y\" : -0.0 , \"SCORE\" : 0.4 } ] , \"WARNING\" : \"nofloor\" "
      "} \n",
      R"({"Recog":[{"x":1}],"Recog":[{"y":2},{"y":3}]})",  // a later list replaces an earlier one
      R"({"Recog":[{"x":1,"x":2.5}]})",
      R"({"Recog":[{"x":0.1,"y":0.2,"w":0.3,"h":1e2,"score":2.5E-1}]})",
      R"({"Recog":[{"x":1e22,"y":1e23,"w":1e-22,"h":1e-23,"score":123456789012345678}]})",
      R"({"Recog":[{"x":9007199254740993,"y":9007199254740993.0,"w":18446744073709551615,"h":18446744073709551616}]})",
      R"({"Recog":[{"x":-9223372036854775808,"y":-9223372036854775809,"w":0.30000000000000001665,"h":1.17549435e-38}]})",
      R"({"Recog":[{"x":3.4028235677973366e38,"y":3.4028236e38,"w":1.4e-45,"h":7e-46,"score":4.9e-324}]})",
      R"({"Recog":[{"x":16777217,"y":16777216.5,"w":0.1000000000000000055511151231257827,"h":123.456e-2}]})",
      R"({"Recog":[{"Category":"Footwear","extra":"x","more":12.5,"flag":true,"none":null,"no":false}],"v":1})",
      R"({"Recog":[{"x":1}],"unknown":"text","n":-1e5})",
  };
  for (const std::string& text : texts) {
    // Set to true beforehand, so the check passes only if the reader itself writes false.
    bool general = true;
    const Outcome ours = Ours(text, &general);
    EXPECT_FALSE(general) << text;
    ExpectSame(text, ours, General(text));
  }
}

// The flag is not asked for here, so a text may take either path. What counts is that a refused
// text leaves the same partly filled record and the same error.
TEST(NativeDetectDataTest, OtherAndMalformedTextsGiveTheGeneralReadersResultAndError) {
  const std::vector<std::string> texts = {
      "",
      "   ",
      "null",
      "\xEF\xBB\xBF{\"Recog\":[]}",  // a byte order mark
      "[1,2]",
      "{\"Recog\":null}",
      "{\"Recog\":[null]}",
      "{\"Recog\":{\"x\":1}}",
      "{\"Recog\":[{\"x\":\"12.5\",\"y\":\"abc\"}]}",
      "{\"Recog\":[{\"x\":true}]}",
      "{\"Recog\":[{\"Category\":12}]}",
      "{\"Recog\":[{\"Category\":\"F\\u00fc\\\"\"}]}",
      "{\"Recog\":[{\"Category\":\"F\xC3\xBC\xC3\"}]}",  // broken UTF-8
      "{\"Recog\":[{\"Category\":\"F\xC3\xBC\"}]}",      // valid UTF-8
      "{\"Recog\":[{\"x\":1},{\"x\":2,\"y\":1e999}]}",   // too large: the first entry stays
      "{\"Recog\":[{\"x\":1},{\"x\":2,\"y\":-1e999}]}",
      "{\"Recog\":[{\"x\":1,\"junk\":1e999}]}",
      "{\"Recog\":[{\"x\":01}]}",
      "{\"Recog\":[{\"x\":1.}]}",
      "{\"Recog\":[{\"x\":.5}]}",
      "{\"Recog\":[{\"x\":+1}]}",
      "{\"Recog\":[{\"x\":1e}]}",
      "{\"Recog\":[{\"x\":-}]}",
      "{\"Recog\":[{\"x\":NaN}]}",
      "{\"Recog\":[{\"x\":Infinity}]}",
      "{\"Recog\":[{\"x\":1,}]}",
      "{\"Recog\":[{\"x\":1}],}",
      "{\"Recog\":[{\"x\":1}]",
      "{\"Recog\":[{\"x\":1}]}}",
      "{\"Recog\":[{\"x\":1}]} x",
      "{\"Recog\":[{\"x\":1} {\"x\":2}]}",
      "{\"Recog\":[{\"x\":1}]\x0c}",
      "{\"Recog\" [] }",
      "{Recog:[]}",
      "{\"Recog\":[{\"x\":1,\"nested\":{\"a\":[1,2,{\"b\":null}]}}]}",
      "{\"Recog\":[{\"x\":1}],\"Status\":[\"a\"]}",
      "{\"Status\":null,\"Warning\":5}",
      "{\"Recog\":[{\"x\":1}],\"Recog\":5}",
      "{\"Re\\u0063og\":[{\"x\":1}]}",
      std::string("{\"Recog\":[{\"Category\":\"a\0b\"}]}", 28),
      "{\"Recog\":[{\"x\":1e-400,\"y\":-1e-400}]}",
      "{\"Recog\":[" + std::string(40, '[') + std::string(40, ']') + "]}",
  };
  for (const std::string& text : texts) ExpectSame(text, Ours(text), General(text));
}

// Texts as a plug-in might write them, numbers in every format, then cut, doubled or with a byte changed at
// random places: every one read the same by both readers.
TEST(NativeDetectDataTest, RandomTextsAndTheirDamagedCopiesReadTheSame) {
  std::mt19937_64 rng(20270102);
  // Gives 0 to n - 1; n must be at least 1, or the remainder divides by zero.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  auto number = [&]() -> std::string {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The first factor runs from -0.3 to 0.7, so about three numbers in ten are negative; the
    // power runs from 10^-4 to 10^7.
    const double v = (unit(rng) - 0.3) * std::pow(10.0, pick(12) - 4);
    char buf[64];
    if (pick(3) == 0) {
      // Close to halfway between two floats: only a correctly rounded double narrows to the right one.
      const float f = static_cast<float>(v);
      // The midpoint needs one bit more than a float has, so the double holds it exactly, and
      // printing it moves it slightly to one side. For f = 1 it is 1.000000059604644775...: 15
      // digits give 1.00000005960464, which must read as 1, while 16 digits give
      // 1.000000059604645, which must read as the next float up.
      const double half = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30f))) / 2;
      std::snprintf(buf, sizeof buf, pick(2) ? "%.15g" : "%.16g", half);
      return buf;
    }
    switch (pick(7)) {
      case 0:
        std::snprintf(buf, sizeof buf, "%.2f", v);
        break;
      case 1:
        std::snprintf(buf, sizeof buf, "%.17g", v);
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "%.9g", v);
        break;
      case 3:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v * 1000));
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "%.3e", v);
        break;
      case 5:
        std::snprintf(buf, sizeof buf, "%.25f", v);
        break;
      default:
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(rng()));
    }
    return buf;
  };
  const char* keys[] = {"x", "y", "w", "h", "score", "X", "Score", "Category", "ModelName", "other"};
  int quick = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = pick(2) ? "{\"Recog\":[" : "{ \"Status\" : \"\", \"recog\" : [ ";
    const int boxes = pick(4);
    for (int b = 0; b < boxes; ++b) {
      if (b) text += pick(2) ? "," : " , ";
      text += "{";
      const int fields = pick(8);
      for (int f = 0; f < fields; ++f) {
        if (f) text += ",";
        // The bound is the number of keys and has to change with the list. A key may come up twice
        // in one box, which also tests repeated fields.
        const char* key = keys[pick(10)];
        text += std::string("\"") + key + "\":";
        // The first letter decides the kind of value, so a further text field in the list would
        // get a number unless its letter is added here.
        text += (key[0] == 'C' || key[0] == 'M') ? std::string("\"Footwear\"") : number();
      }
      text += "}";
    }
    text += "]}";
    bool general = true;
    ExpectSame(text, Ours(text, &general), General(text));
    quick += general ? 0 : 1;
    // Damaged copies.
    std::string cut = text.substr(0, static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)));
    ExpectSame(cut, Ours(cut), General(cut));
    std::string changed = text;
    // The literal has sixteen characters and its closing zero, so pick(17) can also put a zero
    // byte into the text.
    changed[static_cast<std::size_t>(pick(static_cast<int>(text.size())))] =
        "{}[],:\"\\ 0-.eE\x80x"[pick(17)];
    ExpectSame(changed, Ours(changed), General(changed));
    // Stops at the first text that differs, before later rounds bury it in output.
    if (HasFailure()) break;
  }
  EXPECT_GT(quick, 2500);  // the quick path did read the undamaged texts
}

}  // namespace
}  // namespace juggle
