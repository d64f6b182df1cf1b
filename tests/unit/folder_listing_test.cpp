// The POSIX host's folder listing, on a folder the test fills: every name but "." and "..", and
// which of them lead to a folder, links followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host_file.h"
#include "temp_directory.h"

namespace {

using Listing = std::vector<std::pair<std::string, bool>>;

Listing Sorted(const std::vector<HostFolderEntry>& entries) {
  Listing listing;
  for (const HostFolderEntry& entry : entries) {
    listing.emplace_back(entry.Name, entry.IsFolder);
  }
  std::sort(listing.begin(), listing.end());
  return listing;
}

TEST(HostListFolder, NamesEveryEntryAndTellsFoldersLinksFollowed) {
  TempDirectory dir;
  WriteFileBytes(dir / "file", "x");
  WriteFileBytes(dir / ".hidden", "x");
  WriteFileBytes(dir / "\xc3\xa9t\xc3\xa9", "x");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory_symlink("folder", dir / "to-folder");
  std::filesystem::create_symlink("file", dir / "to-file");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  const std::optional<std::vector<HostFolderEntry>> entries = HostListFolder(dir.Path().string());
  ASSERT_TRUE(entries);
  const Listing expected = {{".hidden", false},
                            {"dangling", false},
                            {"file", false},
                            {"folder", true},
                            {"to-file", false},
                            {"to-folder", true},
                            {"\xc3\xa9t\xc3\xa9", false}};
  EXPECT_EQ(Sorted(*entries), expected);
}

TEST(HostListFolder, AnEmptyNameListsTheCurrentFolder) {
  TempDirectory dir;
  WriteFileBytes(dir / "here", "x");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::optional<std::vector<HostFolderEntry>> entries = HostListFolder("");
  std::filesystem::current_path(before);
  ASSERT_TRUE(entries);
  EXPECT_EQ(Sorted(*entries), (Listing{{"here", false}}));
}

TEST(HostListFolder, WhatIsNoFolderCannotBeListed) {
  TempDirectory dir;
  WriteFileBytes(dir / "file", "x");
  EXPECT_FALSE(HostListFolder(dir / "missing"));
  EXPECT_EQ(LastHostError().Failure, HostFailure::FileNotFound);
  EXPECT_FALSE(HostListFolder(dir / "file"));
}

}  // namespace
