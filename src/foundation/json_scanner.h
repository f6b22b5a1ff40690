#pragma once
// A JSON text scanner (RFC 8259) that reports what it reads to a handler as it goes, without building a
// document and without allocating: texts without escapes are handed out as views into the input, texts with
// escapes are decoded into one reused buffer per thread. Used by the JSON helpers for the result text that
// arrives with every camera frame.
//
// Handler: bool Null(), Bool(bool), Int(int64), UInt(uint64), Float(double, raw text), String(view),
// Key(view), StartObject(), EndObject(), StartArray(), EndArray(); each answers false to stop. The scanner
// accepts exactly what a strict reader accepts: one value, optionally after a UTF-8 byte order mark, with
// white space around it; texts must be valid UTF-8 with control characters escaped.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace juggle::json_scan {

constexpr int kMaxNesting = 512;

struct ScanError {
  std::size_t offset = 0;
  const char* what = nullptr;  // null: no scan error (the handler may have stopped)
};

namespace detail {

inline bool IsWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0 if it is ill-formed.
inline int Utf8Length(const unsigned char* p, const unsigned char* end) {
  auto in = [&](int i, unsigned lo, unsigned hi) { return p + i < end && p[i] >= lo && p[i] <= hi; };
  const unsigned c = p[0];
  if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
    return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

// Roughly the power of ten of a well-formed JSON number (its magnitude is about 10^result).
inline long DecimalExponent(std::string_view raw) {
  std::size_t i = (!raw.empty() && raw[0] == '-') ? 1 : 0;
  long exponent = 0;
  std::size_t e = raw.find_first_of("eE");
  if (e != std::string_view::npos) {
    bool neg = e + 1 < raw.size() && raw[e + 1] == '-';
    std::size_t k = e + 1 + ((e + 1 < raw.size() && (raw[e + 1] == '-' || raw[e + 1] == '+')) ? 1 : 0);
    for (; k < raw.size(); ++k) exponent = std::min(exponent * 10 + (raw[k] - '0'), 100000L);
    if (neg) exponent = -exponent;
  }
  std::string_view mantissa = raw.substr(i, (e == std::string_view::npos ? raw.size() : e) - i);
  std::size_t dot = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, dot);
  if (whole != "0") return static_cast<long>(whole.size()) - 1 + exponent;
  long zeros = 0;
  if (dot != std::string_view::npos)
    for (std::size_t k = dot + 1; k < mantissa.size() && mantissa[k] == '0'; ++k) ++zeros;
  return -(zeros + 1) + exponent;
}

inline std::string& Scratch() {
  thread_local std::string buffer;
  return buffer;
}

}  // namespace detail

// Scans one JSON text. False when the text is not valid JSON (error says where and why) or the handler
// stopped (error.what stays null).
template <typename Handler>
bool Scan(std::string_view text, Handler& h, ScanError& error) {
  using detail::IsWs;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  bool inObject[kMaxNesting];
  int depth = 0;

  auto fail = [&](const char* at, const char* what) {
    error.offset = static_cast<std::size_t>(at - begin);
    error.what = what;
    return false;
  };
  auto ws = [&] {
    while (p < end && IsWs(*p)) ++p;
  };

  // Reads the text at p (just after its opening quote) into out; p ends after the closing quote.
  auto readString = [&](std::string_view& out) -> bool {
    const char* start = p;
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        out = std::string_view(start, static_cast<std::size_t>(p - start));
        ++p;
        return true;
      }
      if (c == '\\') break;
      if (c < 0x20) return fail(p, "a control character in a text must be escaped");
      if (c < 0x80) {
        ++p;
        continue;
      }
      int n = detail::Utf8Length(reinterpret_cast<const unsigned char*>(p),
                                 reinterpret_cast<const unsigned char*>(end));
      if (n == 0) return fail(p, "a text holds bytes that are not valid UTF-8");
      p += n;
    }
    if (p >= end) return fail(p, "the input ends inside a text; expected '\"'");
    // Escapes: decode into the scratch buffer.
    std::string& buf = detail::Scratch();
    buf.assign(start, static_cast<std::size_t>(p - start));
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        out = buf;
        ++p;
        return true;
      }
      if (c < 0x20) return fail(p, "a control character in a text must be escaped");
      if (c >= 0x80) {
        int n = detail::Utf8Length(reinterpret_cast<const unsigned char*>(p),
                                   reinterpret_cast<const unsigned char*>(end));
        if (n == 0) return fail(p, "a text holds bytes that are not valid UTF-8");
        buf.append(p, static_cast<std::size_t>(n));
        p += n;
        continue;
      }
      if (c != '\\') {
        buf.push_back(static_cast<char>(c));
        ++p;
        continue;
      }
      const char* esc = p;
      if (++p >= end) break;
      switch (*p) {
        case '"':
          buf.push_back('"');
          break;
        case '\\':
          buf.push_back('\\');
          break;
        case '/':
          buf.push_back('/');
          break;
        case 'b':
          buf.push_back('\b');
          break;
        case 'f':
          buf.push_back('\f');
          break;
        case 'n':
          buf.push_back('\n');
          break;
        case 'r':
          buf.push_back('\r');
          break;
        case 't':
          buf.push_back('\t');
          break;
        case 'u': {
          auto hex4 = [&](const char* q, std::uint32_t& v) {
            if (end - q < 4) return false;
            v = 0;
            for (int i = 0; i < 4; ++i) {
              int d = detail::Hex(q[i]);
              if (d < 0) return false;
              v = v * 16 + static_cast<std::uint32_t>(d);
            }
            return true;
          };
          std::uint32_t cp = 0;
          if (!hex4(p + 1, cp)) return fail(esc, "'\\u' must be followed by four hexadecimal digits");
          p += 4;
          if (cp >= 0xDC00 && cp <= 0xDFFF)
            return fail(esc, "a low surrogate '\\u' escape without a high one");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end - p < 3 || p[1] != '\\' || p[2] != 'u' || !hex4(p + 3, low) || low < 0xDC00 ||
                low > 0xDFFF)
              return fail(esc, "a high surrogate '\\u' escape must be followed by a low one");
            p += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          detail::AppendUtf8(buf, cp);
          break;
        }
        default:
          return fail(esc, "an unknown escape in a text");
      }
      ++p;
    }
    return fail(p, "the input ends inside a text; expected '\"'");
  };

  auto readNumber = [&]() -> bool {
    const char* start = p;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
    if (!digit()) return fail(p, "a number needs a digit here");
    if (*p == '0') {
      ++p;
    } else {
      while (digit()) ++p;
    }
    bool isFloat = false;
    if (p < end && *p == '.') {
      isFloat = true;
      ++p;
      if (!digit()) return fail(p, "a number needs a digit after '.'");
      while (digit()) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      isFloat = true;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (!digit()) return fail(p, "a number needs a digit in its exponent");
      while (digit()) ++p;
    }
    std::string_view raw(start, static_cast<std::size_t>(p - start));
    if (!isFloat) {
      if (negative) {
        std::int64_t v = 0;
        auto [q, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec == std::errc() && q == raw.data() + raw.size()) return h.Int(v);
      } else {
        std::uint64_t v = 0;
        auto [q, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec == std::errc() && q == raw.data() + raw.size()) return h.UInt(v);
      }
      // Too large for 64 bits: read as a floating-point number.
    }
    double d = 0;
    auto [q, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), d);
    if (ec == std::errc::result_out_of_range) {
      // Too small reads as zero; too large has no JSON value.
      if (detail::DecimalExponent(raw) < 0) return h.Float(negative ? -0.0 : 0.0, raw);
      return fail(start, "a number too large to read");
    }
    if (ec != std::errc() || !std::isfinite(d)) return fail(start, "a number too large to read");
    return h.Float(d, raw);
  };

  auto literal = [&](std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() || std::string_view(p, word.size()) != word)
      return false;
    p += word.size();
    return true;
  };

  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") p += 3;

  for (;;) {
    // A value is expected at p.
    ws();
    if (p >= end) return fail(p, "the input ends where a value was expected");
    switch (*p) {
      case '{':
        if (depth >= kMaxNesting) return fail(p, "the text nests deeper than 512 levels");
        ++p;
        if (!h.StartObject()) return false;
        inObject[depth++] = true;
        ws();
        if (p < end && *p == '}') {
          ++p;
          --depth;
          if (!h.EndObject()) return false;
          break;
        }
        goto key;
      case '[':
        if (depth >= kMaxNesting) return fail(p, "the text nests deeper than 512 levels");
        ++p;
        if (!h.StartArray()) return false;
        inObject[depth++] = false;
        ws();
        if (p < end && *p == ']') {
          ++p;
          --depth;
          if (!h.EndArray()) return false;
          break;
        }
        continue;
      case '"': {
        ++p;
        std::string_view s;
        if (!readString(s)) return false;
        if (!h.String(s)) return false;
        break;
      }
      case 't':
        if (!literal("true")) return fail(p, "an unknown word; expected a value");
        if (!h.Bool(true)) return false;
        break;
      case 'f':
        if (!literal("false")) return fail(p, "an unknown word; expected a value");
        if (!h.Bool(false)) return false;
        break;
      case 'n':
        if (!literal("null")) return fail(p, "an unknown word; expected a value");
        if (!h.Null()) return false;
        break;
      default:
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
          if (!readNumber()) return false;
          break;
        }
        return fail(p, "an unexpected character; expected a value");
    }

    // After a value: close containers, or move to the next element or key.
    for (;;) {
      ws();
      if (depth == 0) {
        if (p < end) return fail(p, "more text after the end of the value");
        return true;
      }
      if (p >= end)
        return fail(p, inObject[depth - 1] ? "the input ends inside an object; expected ',' or '}'"
                                           : "the input ends inside a list; expected ',' or ']'");
      if (inObject[depth - 1]) {
        if (*p == '}') {
          ++p;
          --depth;
          if (!h.EndObject()) return false;
          continue;
        }
        if (*p != ',') return fail(p, "an unexpected character in an object; expected ',' or '}'");
        ++p;
        ws();
        goto key;
      }
      if (*p == ']') {
        ++p;
        --depth;
        if (!h.EndArray()) return false;
        continue;
      }
      if (*p != ',') return fail(p, "an unexpected character in a list; expected ',' or ']'");
      ++p;
      break;  // next element
    }
    continue;

  key:
    if (p >= end) return fail(p, "the input ends where a key was expected");
    if (*p != '"') return fail(p, "an unexpected character; expected a key in double quotes");
    {
      ++p;
      std::string_view k;
      if (!readString(k)) return false;
      if (!h.Key(k)) return false;
    }
    ws();
    if (p >= end || *p != ':') return fail(p, "expected ':' after the key");
    ++p;
  }
}

}  // namespace juggle::json_scan
