// sox and ffmpeg, the independent audio tools some end-to-end tests use when they are installed:
// a test that needs one and does not find it is skipped, not failed.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

// Whether an executable of that name stands in one of the folders of PATH.
inline bool HasTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (!directory.empty() && ::access((directory + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}
