// The Windows host's files, on the files of the machine the tests run on.
#include "host_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_errors.h"

namespace {

class HostFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("qobtest-" + std::to_string(::GetCurrentProcessId()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The UTF-8 name of `name` in the test's folder, as a user would type it.
  std::string Name(const std::string& name) const {
    return reinterpret_cast<const char*>(
        (folder_ / std::filesystem::u8path(name)).u8string().c_str());
  }
  std::filesystem::path Path(const std::string& name) const {
    return folder_ / std::filesystem::u8path(name);
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::uint16_t LastNumber() { return ErrorNumberOf(LastHostError()); }

  std::filesystem::path folder_;
};

TEST_F(HostFileTest, MovesSeeksAndMeasuresAFile) {
  const HostFile file = HostCreateNewFile(Name("a.bin"));
  ASSERT_NE(file, kNoHostFile);
  EXPECT_EQ(HostWrite(file, "0123456789", 10), 10);
  EXPECT_EQ(HostFileSize(file), 10);
  EXPECT_EQ(HostFilePosition(file), 10);
  ASSERT_TRUE(HostSeek(file, 4));
  char buffer[16] = {};
  EXPECT_EQ(HostRead(file, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(HostRead(file, buffer, sizeof buffer), 0);
  EXPECT_TRUE(HostCloseFile(file));
  EXPECT_EQ(Get("a.bin"), "0123456789");
}

// The file to be replaced is opened as it is, and cut only when asked.
TEST_F(HostFileTest, ReplacedFileIsCutToLengthZeroOnlyWhenAsked) {
  Put("a.bin", "old contents");
  const HostFile file = HostOpenToReplace(Name("a.bin"));
  ASSERT_NE(file, kNoHostFile);
  EXPECT_EQ(HostFileSize(file), 12);
  EXPECT_TRUE(HostCutToLengthZero(file));
  EXPECT_EQ(HostFileSize(file), 0);
  HostCloseFile(file);
  EXPECT_EQ(Get("a.bin"), "");
}

// wine runs as root here and would let root write the file: the attribute is checked itself.
TEST_F(HostFileTest, ReadOnlyFileOpensForReadingAndIsNotCreatedWith5) {
  Put("a.bin", "kept");
  ASSERT_TRUE(::SetFileAttributesW(Path("a.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  const HostFile read = HostOpenFile(Name("a.bin"), HostAccess::ReadOnly);
  ASSERT_NE(read, kNoHostFile);
  HostCloseFile(read);
  EXPECT_EQ(HostOpenToReplace(Name("a.bin")), kNoHostFile);
  EXPECT_EQ(LastNumber(), 5);
  EXPECT_EQ(Get("a.bin"), "kept");
}

TEST_F(HostFileTest, FolderIsRefusedWith5) {
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ(HostOpenFile(Name("folder"), HostAccess::ReadOnly), kNoHostFile);
  EXPECT_EQ(LastNumber(), 5);
  EXPECT_EQ(HostOpenToReplace(Name("folder")), kNoHostFile);
  EXPECT_EQ(LastNumber(), 5);
}

TEST_F(HostFileTest, MissingFileIs2AndMissingFolderIs3) {
  EXPECT_EQ(HostOpenFile(Name("missing.bin"), HostAccess::ReadOnly), kNoHostFile);
  EXPECT_EQ(LastNumber(), 2);
  EXPECT_EQ(HostOpenFile(Name("missing/a.bin"), HostAccess::ReadOnly), kNoHostFile);
  EXPECT_EQ(LastNumber(), 3);
  EXPECT_EQ(HostCreateNewFile(Name("missing/a.bin")), kNoHostFile);
  EXPECT_EQ(LastNumber(), 3);
}

TEST_F(HostFileTest, NameIsTakenAsUtf8) {
  const HostFile file = HostCreateNewFile(Name("\xc3\xa4\xe2\x82\xac.bin"));  // ä€.bin
  ASSERT_NE(file, kNoHostFile);
  HostWrite(file, "x", 1);
  HostCloseFile(file);
  EXPECT_TRUE(std::filesystem::exists(folder_ / L"\u00e4\u20ac.bin"));
}

// The C runtime's stat() gives every file inode 0; the volume and the file index tell them apart.
TEST_F(HostFileTest, IdentityByVolumeAndIndex) {
  Put("a.bin", "a");
  Put("b.bin", "b");
  std::filesystem::create_directory(Path("sub"));
  const std::optional<HostFileIdentity> a = HostIdentityOf(Name("a.bin"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(HostIdentityOf(Name("sub/../a.bin")), a);
  EXPECT_EQ(HostIdentityOf(Name("A.BIN")), a);
  EXPECT_NE(HostIdentityOf(Name("b.bin")), a);
  EXPECT_EQ(HostIdentityOf(Name("missing.bin")), std::nullopt);
  const HostFile open = HostOpenFile(Name("a.bin"), HostAccess::ReadOnly);
  EXPECT_EQ(HostIdentityOf(open), a);
  HostCloseFile(open);
  EXPECT_EQ(HostIdentityOf(kNoHostFile), std::nullopt);
}

// One look tells what a name leads to and which file that is: a file with its identity, a
// folder, or nothing, with the reason.
TEST_F(HostFileTest, LookTellsTheKindAndTheIdentity) {
  Put("a.bin", "a");
  std::filesystem::create_directory(Path("sub"));
  const HostLook file = HostLookAt(Name("a.bin"));
  EXPECT_EQ(file.Kind, HostFileKind::Other);
  ASSERT_TRUE(file.Identity.has_value());
  EXPECT_EQ(file.Identity, HostIdentityOf(Name("a.bin")));
  EXPECT_EQ(HostLookAt(Name("sub")).Kind, HostFileKind::Folder);
  const HostLook missing = HostLookAt(Name("missing.bin"));
  EXPECT_EQ(missing.Kind, HostFileKind::None);
  EXPECT_EQ(missing.Identity, std::nullopt);
  EXPECT_EQ(LastHostError().Failure, HostFailure::FileNotFound);
}

// A new file is made only where the name is free: a taken one is 80 (file exists) and keeps
// what it holds.
TEST_F(HostFileTest, NewFileOnlyUnderAFreeName) {
  const HostFile made = HostCreateNewFile(Name("new.bin"));
  ASSERT_NE(made, kNoHostFile);
  HostWrite(made, "x", 1);
  HostCloseFile(made);
  EXPECT_EQ(HostCreateNewFile(Name("new.bin")), kNoHostFile);
  EXPECT_EQ(LastNumber(), 80);
  EXPECT_EQ(Get("new.bin"), "x");
}

TEST_F(HostFileTest, KindOfAName) {
  Put("a.bin", "a");
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ(HostKindOf(Name("a.bin")), HostFileKind::Other);
  EXPECT_EQ(HostKindOf(Name("folder")), HostFileKind::Folder);
  EXPECT_EQ(HostKindOf(Name("missing.bin")), HostFileKind::None);
  EXPECT_EQ(LastNumber(), 2);
  EXPECT_TRUE(HostMayRead(Name("a.bin")));
  EXPECT_FALSE(HostMayRead(Name("missing.bin")));
  // Free only where nothing at all goes by the name; asking leaves the last failure as it was.
  EXPECT_FALSE(HostNameIsFree(Name("a.bin")));
  EXPECT_FALSE(HostNameIsFree(Name("folder")));
  EXPECT_TRUE(HostNameIsFree(Name("missing.bin")));
  EXPECT_TRUE(HostNameIsFree(Name("missing-folder/a.bin")));
  EXPECT_EQ(LastNumber(), 2);
}

// A folder's entries as UTF-8 names, "." and ".." left out, each folder told as one; a folder
// named with a separator at its end or without, and a missing one, which cannot be listed.
TEST_F(HostFileTest, ListsAFolder) {
  Put("a.bin", "a");
  Put("\xc3\xa9t\xc3\xa9.bin", "b");
  std::filesystem::create_directory(Path("folder"));
  std::string folder = Name("");
  while (folder.back() == '\\' || folder.back() == '/') {
    folder.pop_back();
  }
  for (const std::string& name : {folder, folder + "/", folder + "\\"}) {
    const std::optional<std::vector<HostFolderEntry>> entries = HostListFolder(name);
    ASSERT_TRUE(entries) << name;
    std::vector<std::pair<std::string, bool>> listing;
    for (const HostFolderEntry& entry : *entries) {
      listing.emplace_back(entry.Name, entry.IsFolder);
    }
    std::sort(listing.begin(), listing.end());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"a.bin", false}, {"folder", true}, {"\xc3\xa9t\xc3\xa9.bin", false}};
    EXPECT_EQ(listing, expected) << name;
  }
  EXPECT_FALSE(HostListFolder(Name("missing")));
  EXPECT_EQ(LastNumber(), 3);
}

// A pipe has no position and no length: seeking it, asking its position or its size is 29, as
// on Linux (illegal seek). Without a reader a write is 32, as on Linux; without a writer a read
// ends.
TEST_F(HostFileTest, PipeCannotSeek) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  const auto reader = reinterpret_cast<HostFile>(readEnd);
  const auto writer = reinterpret_cast<HostFile>(writeEnd);
  EXPECT_FALSE(HostSeek(writer, 0));
  EXPECT_EQ(LastNumber(), 29);
  EXPECT_EQ(HostFilePosition(reader), -1);
  EXPECT_EQ(LastNumber(), 29);
  EXPECT_EQ(HostFileSize(reader), -1);
  EXPECT_EQ(LastNumber(), 29);
  EXPECT_FALSE(HostAppendsOnly(writer));
  EXPECT_FALSE(HostIsRegularFile(writer));

  EXPECT_EQ(HostWrite(writer, "ab", 2), 2);
  HostCloseFile(writer);
  char buffer[4] = {};
  EXPECT_EQ(HostRead(reader, buffer, sizeof buffer), 2);
  EXPECT_EQ(HostRead(reader, buffer, sizeof buffer), 0);
  HostCloseFile(reader);

  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  ::CloseHandle(readEnd);
  EXPECT_EQ(HostWrite(reinterpret_cast<HostFile>(writeEnd), "ab", 2), -1);
  EXPECT_EQ(LastNumber(), 32);
  ::CloseHandle(writeEnd);
}

// A handle that may append but not write data puts every write at the end, wherever its
// position: it appends only. It may not ask the file's size, but its kind tells a file of a disk
// all the same. One opened for writing does not append only, also at the end of its file.
TEST_F(HostFileTest, HandleOpenedToAppendOnlyAppendsOnly) {
  Put("a.bin", "previous");
  const HANDLE append = ::CreateFileW(Path("a.bin").c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(append, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(HostAppendsOnly(reinterpret_cast<HostFile>(append)));
  EXPECT_TRUE(HostIsRegularFile(reinterpret_cast<HostFile>(append)));
  ::CloseHandle(append);
  const HANDLE write =
      ::CreateFileW(Path("a.bin").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(write, INVALID_HANDLE_VALUE);
  ::SetFilePointer(write, 0, nullptr, FILE_END);
  EXPECT_FALSE(HostAppendsOnly(reinterpret_cast<HostFile>(write)));
  ::CloseHandle(write);
}

}  // namespace
