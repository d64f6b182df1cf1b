// The entries of a folder on Windows: FindFirstFileW and FindNextFileW over "folder\*", the kind
// of each entry taken from its attributes (a link to a folder carries the folder's attribute).
#include <windows.h>

#include <string_view>

#include "host_file.h"
#include "wide_text.h"
#include "windows_errors.h"

namespace {

bool IsDotOrDotDot(std::wstring_view name) {
  return name == L"." || name == L"..";
}

// "folder\*": every entry of the folder; "*" for the current one.
std::wstring AllEntriesOf(const std::string& name) {
  std::wstring pattern = WideFromUtf8(name);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\' &&
      pattern.back() != L':') {
    pattern += L'\\';
  }
  return pattern + L'*';
}

}  // namespace

std::optional<std::vector<HostFolderEntry>> HostListFolder(const std::string& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(AllEntriesOf(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    NoteWindowsFailure(::GetLastError());
    return std::nullopt;
  }
  std::vector<HostFolderEntry> entries;
  do {
    const std::wstring_view entry = found.cFileName;
    if (!IsDotOrDotDot(entry)) {
      entries.push_back(
          {Utf8FromWide(entry), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    }
  } while (::FindNextFileW(search, &found) != 0);
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    NoteWindowsFailure(error);
    return std::nullopt;
  }
  return entries;
}
