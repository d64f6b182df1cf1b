// The entries of a folder on POSIX: opendir and readdir, the kind of each entry taken from the
// entry itself (d_type) where the file system gives it, a stat only for a link or an entry of no
// given kind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "host_errors.h"
#include "host_file.h"

namespace {

bool IsDotOrDotDot(std::string_view name) {
  return name == "." || name == "..";
}

// A link counts as what it leads to: a link to a folder is a folder, one that leads nowhere is
// not.
bool LeadsToFolder(int folder, const dirent& entry) {
#ifdef DT_DIR
  if (entry.d_type == DT_DIR) {
    return true;
  }
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    return false;
  }
#endif
  struct stat status {};
  return ::fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::vector<HostFolderEntry>> HostListFolder(const std::string& name) {
  const std::string folderName = name.empty() ? "." : name;
  DIR* const folder = ::opendir(folderName.c_str());
  if (folder == nullptr) {
    NoteFailure(errno, folderName);
    return std::nullopt;
  }
  const int descriptor = ::dirfd(folder);
  std::vector<HostFolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* const entry = ::readdir(folder);
    if (entry == nullptr) {
      break;
    }
    if (!IsDotOrDotDot(entry->d_name)) {
      entries.push_back({entry->d_name, LeadsToFolder(descriptor, *entry)});
    }
  }
  const int error = errno;
  ::closedir(folder);
  if (error != 0) {
    NoteFailure(error, folderName);
    return std::nullopt;
  }
  return entries;
}
