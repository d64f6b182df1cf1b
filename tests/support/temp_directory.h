// A fresh directory under the system's temporary folder, removed with everything in it.
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>

// Windows has no mkdtemp(): the six X at the end of `pattern` become the process's number and a
// count, the first that names no file yet.
inline char* mkdtemp(char* pattern) {
  std::string name(pattern);
  name.resize(name.size() - 6);
  for (unsigned n = 0;; ++n) {
    const std::string candidate = name + std::to_string(::_getpid()) + "." + std::to_string(n);
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      static thread_local std::string made;
      made = candidate;
      return made.data();
    }
    if (error) {
      return nullptr;
    }
  }
}
#endif

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qobtest.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
