#pragma once
// The game's shared enumerations. Their numbers are stored in the settings and passed between parts of the
// game, so they must not change. Where a value becomes part of a stored-settings key or a text, its member
// name as declared here is used, never its number:
//
//   std::string key = "SHOES_INVENTORY_PURCHANSED_" + CommEnum::ToString(ShoesType::FISH);  // ..._FISH
//
// Name(v) gives the member name as a view (empty for a value that is not a member); ToString(v) gives the
// name, or the number as text for a value that is not a member; TryParse reads a name (or a number) back.
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace juggle::CommEnum {

// Which models the vision plug-in runs on a frame.
enum class VisionMode : std::int32_t {
  INVALID = -1,
  DETECT_TO_CLASSIFY_MODE = 0,
  DETECT_MODE = 1,
  CLASSIFY_MODE = 2,
};

// Whether the vision controller runs for the developer screen or for play.
enum class VisionToolMode : std::int32_t {
  MODE_TOOL = 0,
  MODE_GAME = 1,
};

// Kind of a level.
enum class LevelType : std::int32_t {
  INVALID = -1,  // the closing entry of the catalogue: back to the start scene
  NO_KICKS = 0,
  NO_COMBOS = 1,
  NO_COMBO_KICKS = 2,
  TUTORIAL = 3,   // declared; no catalogue entry uses it
  FREE_PLAY = 4,  // declared; no catalogue entry uses it
  BONUS = 5,
  BLOCK = 6,
  ARCADEMODE = 7,
  Count = 8,
};

// Kind of ball; each kind has its own pool.
enum class BallType : std::int32_t {
  INVALID = -1,
  SOCCER = 0,
  FOOTBALL = 1,
  BASKETBALL = 2,
  BOMBBALL = 3,
  Count = 4,
};

enum class FootType : std::int32_t {
  INVALID = -1,
  LEFT = 0,
  RIGHT = 1,
  Count = 2,
};

// Shoe skin of the feet. Starts at 1.
enum class ShoesType : std::int32_t {
  INVALID = 1,
  DEFAULT = 2,
  FISH = 3,
  PENGUIN = 4,
  SNOWBOOTS = 5,
  Count = 6,
};

// ---------------------------------------------------------------- member names

template <typename E>
struct EnumMember {
  E value;
  std::string_view name;
};

// The members of each enumeration in declaration order. Specialised below for every enumeration above.
template <typename E>
struct EnumTraits;

template <>
struct EnumTraits<VisionMode> {
  static constexpr std::string_view typeName = "VisionMode";
  static constexpr std::array<EnumMember<VisionMode>, 4> members{{
      {VisionMode::INVALID, "INVALID"},
      {VisionMode::DETECT_TO_CLASSIFY_MODE, "DETECT_TO_CLASSIFY_MODE"},
      {VisionMode::DETECT_MODE, "DETECT_MODE"},
      {VisionMode::CLASSIFY_MODE, "CLASSIFY_MODE"},
  }};
};

template <>
struct EnumTraits<VisionToolMode> {
  static constexpr std::string_view typeName = "VisionToolMode";
  static constexpr std::array<EnumMember<VisionToolMode>, 2> members{{
      {VisionToolMode::MODE_TOOL, "MODE_TOOL"},
      {VisionToolMode::MODE_GAME, "MODE_GAME"},
  }};
};

template <>
struct EnumTraits<LevelType> {
  static constexpr std::string_view typeName = "LevelType";
  static constexpr std::array<EnumMember<LevelType>, 10> members{{
      {LevelType::INVALID, "INVALID"},
      {LevelType::NO_KICKS, "NO_KICKS"},
      {LevelType::NO_COMBOS, "NO_COMBOS"},
      {LevelType::NO_COMBO_KICKS, "NO_COMBO_KICKS"},
      {LevelType::TUTORIAL, "TUTORIAL"},
      {LevelType::FREE_PLAY, "FREE_PLAY"},
      {LevelType::BONUS, "BONUS"},
      {LevelType::BLOCK, "BLOCK"},
      {LevelType::ARCADEMODE, "ARCADEMODE"},
      {LevelType::Count, "Count"},
  }};
};

template <>
struct EnumTraits<BallType> {
  static constexpr std::string_view typeName = "BallType";
  static constexpr std::array<EnumMember<BallType>, 6> members{{
      {BallType::INVALID, "INVALID"},
      {BallType::SOCCER, "SOCCER"},
      {BallType::FOOTBALL, "FOOTBALL"},
      {BallType::BASKETBALL, "BASKETBALL"},
      {BallType::BOMBBALL, "BOMBBALL"},
      {BallType::Count, "Count"},
  }};
};

template <>
struct EnumTraits<FootType> {
  static constexpr std::string_view typeName = "FootType";
  static constexpr std::array<EnumMember<FootType>, 4> members{{
      {FootType::INVALID, "INVALID"},
      {FootType::LEFT, "LEFT"},
      {FootType::RIGHT, "RIGHT"},
      {FootType::Count, "Count"},
  }};
};

template <>
struct EnumTraits<ShoesType> {
  static constexpr std::string_view typeName = "ShoesType";
  static constexpr std::array<EnumMember<ShoesType>, 6> members{{
      {ShoesType::INVALID, "INVALID"},
      {ShoesType::DEFAULT, "DEFAULT"},
      {ShoesType::FISH, "FISH"},
      {ShoesType::PENGUIN, "PENGUIN"},
      {ShoesType::SNOWBOOTS, "SNOWBOOTS"},
      {ShoesType::Count, "Count"},
  }};
};

// True for the enumerations that have a member table.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumTraits<E>::members;
};

// The number of a value (the stored form).
template <typename E>
requires std::is_enum_v<E>
constexpr std::int32_t ToInt(E value) {
  return static_cast<std::int32_t>(static_cast<std::underlying_type_t<E>>(value));
}

// Whether the value is one of the declared members.
template <NamedEnum E>
constexpr bool IsDefined(E value) {
  for (const auto& m : EnumTraits<E>::members)
    if (m.value == value) return true;
  return false;
}

// The member name as declared ("DEFAULT"); empty for a value that is not a member.
template <NamedEnum E>
constexpr std::string_view Name(E value) {
  for (const auto& m : EnumTraits<E>::members)
    if (m.value == value) return m.name;
  return {};
}

// The member name as declared, or the number as text for a value that is not a member.
template <NamedEnum E>
std::string ToString(E value) {
  std::string_view name = Name(value);
  return name.empty() ? std::to_string(ToInt(value)) : std::string(name);
}

// Reads a member name (exact letter case unless ignoreCase) or a number back into a value. A number is
// accepted even when it is not a member, as a stored number may be. False (out unchanged) otherwise.
template <NamedEnum E>
bool TryParse(std::string_view text, E& out, bool ignoreCase = false) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const auto& m : EnumTraits<E>::members) {
    if (m.name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i)
      same = ignoreCase ? lower(text[i]) == lower(m.name[i]) : text[i] == m.name[i];
    if (same) {
      out = m.value;
      return true;
    }
  }
  std::int32_t number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, number);
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  out = static_cast<E>(number);
  return true;
}

}  // namespace juggle::CommEnum
