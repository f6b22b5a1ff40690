#pragma once
// Named values that go with an analytics event or an SDK app event, in the order they were given.
#include <string>
#include <variant>
#include <vector>

namespace juggle {

// An event value: a whole number, a float, a flag or a text. Pass 1.5f, not 1.5, for a float.
using EventValue = std::variant<int, float, bool, std::string>;

struct EventParam {
  std::string name;
  EventValue value;

  bool operator==(const EventParam&) const = default;
};

using EventParams = std::vector<EventParam>;

// The values as a log text: "{score: 12, isHighScore: true, Type: FISH}"; empty for no values.
std::string DescribeParams(const EventParams& params);
// The same text appended to out (nothing for no values); allocates nothing when out has the room.
void AppendParams(std::string& out, const EventParams& params);

}  // namespace juggle
