// The numbers GetLastError gives, as the programs report them.
#include "windows_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>

#include "file_errors.h"

namespace {

struct ErrorCase {
  const char* Name;
  unsigned long WindowsError;
  std::uint16_t Reported;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.Name;
}

class WindowsErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsErrorTest, IsReportedAsOnDos) {
  EXPECT_EQ(ErrorNumberOf(HostErrorFromWindows(GetParam().WindowsError)), GetParam().Reported);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WindowsErrorTest,
    testing::Values(ErrorCase{"FileNotFound", ERROR_FILE_NOT_FOUND, 2},
                    ErrorCase{"PathNotFound", ERROR_PATH_NOT_FOUND, 3},
                    ErrorCase{"InvalidName", ERROR_INVALID_NAME, 3},
                    ErrorCase{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, 3},
                    ErrorCase{"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, 4},
                    ErrorCase{"AccessDenied", ERROR_ACCESS_DENIED, 5},
                    ErrorCase{"InvalidHandle", ERROR_INVALID_HANDLE, 6},
                    ErrorCase{"WriteProtected", ERROR_WRITE_PROTECT, 150},
                    ErrorCase{"UnknownUnit", ERROR_BAD_UNIT, 151},
                    ErrorCase{"NotReady", ERROR_NOT_READY, 152},
                    ErrorCase{"ReadFault", ERROR_READ_FAULT, 161},
                    ErrorCase{"GeneralFailure", ERROR_GEN_FAILURE, 162},
                    ErrorCase{"FileExists", ERROR_FILE_EXISTS, 80},
                    ErrorCase{"AlreadyExists", ERROR_ALREADY_EXISTS, 80},
                    ErrorCase{"SharingViolation", ERROR_SHARING_VIOLATION, 32},
                    ErrorCase{"LockViolation", ERROR_LOCK_VIOLATION, 33},
                    ErrorCase{"DiskFull", ERROR_DISK_FULL, 101},
                    ErrorCase{"HandleDiskFull", ERROR_HANDLE_DISK_FULL, 101},
                    ErrorCase{"BrokenPipe", ERROR_BROKEN_PIPE, 32},
                    ErrorCase{"PipeBeingClosed", ERROR_NO_DATA, 32},
                    ErrorCase{"PipeNotConnected", ERROR_PIPE_NOT_CONNECTED, 32},
                    ErrorCase{"NotEnoughMemory", ERROR_NOT_ENOUGH_MEMORY, 8}),
    [](const testing::TestParamInfo<ErrorCase>& row) { return row.param.Name; });

}  // namespace
