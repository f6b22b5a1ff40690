#pragma once
// The errors the vision bridge raises instead of logging: a bridge that is missing, and an operation the
// vision back end does not implement.
#include <stdexcept>
#include <string>

namespace juggle {

class NullReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace juggle
