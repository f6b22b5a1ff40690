#pragma once
// Small fixtures the test programs share: a fresh temporary folder removed with its content, a guard that
// sets or clears an environment variable for one scope, and whole-file reading and writing.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace juggle::test {

// A new folder "<prefix>-XXXXXX" in the system's temporary folder, removed with everything in it when the
// object goes. Path() is empty when the folder could not be made (a full or read-only temporary folder).
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "juggle-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) m_Path = pattern;
  }
  ~TempDir() {
    if (m_Path.empty()) return;
    std::error_code ec;
    // A test may have taken the owner's rights on the folder away; give them back so it can be removed.
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

// Sets an environment variable (or clears it, for a null value) until the end of the scope, then puts back
// what was there before.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : m_Name(name) {
    if (const char* old = std::getenv(name)) m_Old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    if (m_Old)
      setenv(m_Name, m_Old->c_str(), 1);
    else
      unsetenv(m_Name);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* m_Name;
  std::optional<std::string> m_Old;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with the bytes (makes the file if needed).
inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace juggle::test
