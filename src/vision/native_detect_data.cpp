#include "vision/native_detect_data.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "foundation/comm_func.h"
#include "vision/result_path.h"

namespace juggle {
namespace {

// The quick reader. Every function answers false for "not sure": the general reader then reads the text.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}

  JUGGLE_RESULT_PATH bool Read(NativeDetectData& out) {
    SkipWs();
    if (!Eat('{')) return false;
    SkipWs();
    if (Eat('}')) return AtEnd();
    for (;;) {
      std::string_view key;
      if (!ReadKey(key)) return false;
      if (IsKey(key, "Recog")) {
        if (!ReadRecog(out.Recog)) return false;
      } else if (IsKey(key, "Status")) {
        if (!ReadText(out.Status)) return false;
      } else if (IsKey(key, "Warning")) {
        if (!ReadText(out.Warning)) return false;
      } else if (!SkipScalar()) {
        return false;
      }
      SkipWs();
      if (Eat('}')) return AtEnd();
      if (!Eat(',')) return false;
      SkipWs();
    }
  }

 private:
  const char* p;
  const char* const end;

  JUGGLE_RESULT_PATH void SkipWs() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  JUGGLE_RESULT_PATH bool Eat(char c) {
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  }
  JUGGLE_RESULT_PATH bool AtEnd() {
    SkipWs();
    return p == end;
  }

  // Keys are matched ignoring letter case; the record's own names differ in more than case, so that is the
  // general reader's "exact, then ignoring case" too.
  JUGGLE_RESULT_PATH static bool IsKey(std::string_view key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
      char c = key[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      char n = name[i];
      if (n >= 'A' && n <= 'Z') n = static_cast<char>(n - 'A' + 'a');
      if (c != n) return false;
    }
    return true;
  }

  // A text of printable ASCII without escapes, after its opening quote has been seen.
  JUGGLE_RESULT_PATH bool ReadPlainText(std::string_view& out) {
    const char* start = p;
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        out = std::string_view(start, static_cast<std::size_t>(p - start));
        ++p;
        return true;
      }
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
      ++p;
    }
    return false;
  }

  JUGGLE_RESULT_PATH bool ReadKey(std::string_view& key) {
    if (!Eat('"') || !ReadPlainText(key)) return false;
    SkipWs();
    if (!Eat(':')) return false;
    SkipWs();
    return true;
  }

  JUGGLE_RESULT_PATH bool ReadText(std::string& out) {
    std::string_view v;
    if (!Eat('"') || !ReadPlainText(v)) return false;
    out.assign(v);
    return true;
  }

  // A JSON number read as the general reader reads one: a whole number as a 64-bit integer, anything else
  // (or a whole number beyond 64 bits) as a double, correctly rounded; then narrowed to the field's float.
  JUGGLE_RESULT_PATH bool ReadNumber(float& out) {
    const char* start = p;
    const bool negative = Eat('-');
    auto digit = [this] { return p < end && *p >= '0' && *p <= '9'; };
    if (!digit()) return false;
    std::uint64_t mantissa = 0;
    int digits = 0;  // significant digits taken into the mantissa (leading zeros not counted)
    bool exact = true;
    auto take = [&] {
      const int d = *p - '0';
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(d);
        if (mantissa != 0) ++digits;
      } else {
        exact = false;
      }
      ++p;
    };
    if (*p == '0') {
      ++p;
    } else {
      while (digit()) take();
    }
    int fraction = 0;
    bool isFloat = false;
    if (Eat('.')) {
      isFloat = true;
      if (!digit()) return false;
      while (digit()) {
        take();
        ++fraction;
      }
    }
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
      isFloat = true;
      ++p;
      bool negExp = false;
      if (p < end && (*p == '+' || *p == '-')) negExp = *p++ == '-';
      if (!digit()) return false;
      while (digit()) {
        if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        ++p;
      }
      if (negExp) exponent = -exponent;
    }
    if (!isFloat && exact &&
        (!negative || mantissa <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
      // A whole number of at most 19 digits: an integer, as the general reader takes it.
      if (negative)
        out = static_cast<float>(-static_cast<std::int64_t>(mantissa));
      else
        out = static_cast<float>(mantissa);
      return true;
    }
    const int e10 = exponent - fraction;
    constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53;
    if (isFloat && exact && mantissa <= kMaxExact && e10 >= -22 && e10 <= 22) {
      // Both operands are exact doubles, so the one rounding of the product or quotient is the correctly
      // rounded value, the same that from_chars gives.
      static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      double d = static_cast<double>(mantissa);
      d = e10 < 0 ? d / kPow10[-e10] : d * kPow10[e10];
      out = static_cast<float>(negative ? -d : d);
      return true;
    }
    // Long or extreme numbers: as the general reader does, whole numbers within 64 bits as integers first.
    if (!isFloat) {
      if (negative) {
        std::int64_t v = 0;
        auto [q, ec] = std::from_chars(start, p, v);
        if (ec == std::errc() && q == p) {
          out = static_cast<float>(v);
          return true;
        }
      } else {
        std::uint64_t v = 0;
        auto [q, ec] = std::from_chars(start, p, v);
        if (ec == std::errc() && q == p) {
          out = static_cast<float>(v);
          return true;
        }
      }
    }
    double d = 0;
    auto [q, ec] = std::from_chars(start, p, d);
    if (ec != std::errc() || q != p || !std::isfinite(d)) return false;  // out of range: the general reader
    out = static_cast<float>(d);
    return true;
  }

  // The value of a key the record does not know: a plain text, number or word; containers go to the general
  // reader.
  JUGGLE_RESULT_PATH bool SkipScalar() {
    if (p >= end) return false;
    if (*p == '"') {
      ++p;
      std::string_view v;
      return ReadPlainText(v);
    }
    if (*p == '-' || (*p >= '0' && *p <= '9')) {
      float ignored = 0;
      return ReadNumber(ignored);
    }
    for (std::string_view word :
         {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
      if (static_cast<std::size_t>(end - p) >= word.size() && std::string_view(p, word.size()) == word) {
        p += word.size();
        return true;
      }
    }
    return false;
  }

  JUGGLE_RESULT_PATH bool ReadRecognition(Recognition& r) {
    if (!Eat('{')) return false;
    SkipWs();
    if (Eat('}')) return true;
    for (;;) {
      std::string_view key;
      if (!ReadKey(key)) return false;
      bool ok = false;
      if (key.size() == 1) {
        switch (key[0]) {
          case 'x':
          case 'X':
            ok = ReadNumber(r.x);
            break;
          case 'y':
          case 'Y':
            ok = ReadNumber(r.y);
            break;
          case 'w':
          case 'W':
            ok = ReadNumber(r.w);
            break;
          case 'h':
          case 'H':
            ok = ReadNumber(r.h);
            break;
          default:
            ok = SkipScalar();
        }
      } else if (IsKey(key, "score")) {
        ok = ReadNumber(r.score);
      } else if (IsKey(key, "Category")) {
        ok = ReadText(r.Category);
      } else if (IsKey(key, "ModelName")) {
        ok = ReadText(r.ModelName);
      } else {
        ok = SkipScalar();
      }
      if (!ok) return false;
      SkipWs();
      if (Eat('}')) return true;
      if (!Eat(',')) return false;
      SkipWs();
    }
  }

  JUGGLE_RESULT_PATH bool ReadRecog(std::vector<Recognition>& list) {
    if (!Eat('[')) return false;
    list.clear();  // a list is refilled from the start
    SkipWs();
    if (Eat(']')) return true;
    for (;;) {
      if (!ReadRecognition(list.emplace_back())) return false;
      SkipWs();
      if (Eat(']')) return true;
      if (!Eat(',')) return false;
      SkipWs();
    }
  }
};

void Empty(NativeDetectData& out) {
  out.Recog.clear();
  out.Status.clear();
  out.Warning.clear();
}

}  // namespace

JUGGLE_RESULT_PATH bool ReadNativeDetectData(std::string_view text, NativeDetectData& out, std::string& error,
                                             bool* usedGeneralReader) {
  Empty(out);
  if (QuickReader(text).Read(out)) {
    if (usedGeneralReader) *usedGeneralReader = false;
    return true;
  }
  // Not of the usual shape, or not valid: the general reader reads it afresh and says what is wrong.
  Empty(out);
  if (usedGeneralReader) *usedGeneralReader = true;
  return CommFunc::TryJsonPopulate(text, out, error);
}

}  // namespace juggle
