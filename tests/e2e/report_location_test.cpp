// Where each program's failures are reported: the exact "Runtime error NNN at UUUU:LLLL." line
// for a short source, a target that cannot be created and a full disk. The location comes from
// the base name and line of the failing check, so these lines change when such a file is renamed
// or lines move in it; a change here must be meant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sound_files.h"
#include "temp_directory.h"
#include "terminal_session.h"

namespace {

using testing::EndsWith;
using testsupport::SessionOptions;
using testsupport::TerminalSession;

struct LocationCase {
  const char* Name;
  const char* Program;
  std::string Source;   // the bytes of "in", the source the dialogue is given
  std::string Answers;  // typed after the source name
  int ExitCode;
  const char* Report;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << c.Name;
}

const std::string kWav = WavFile({1, 8000, 8}, Ramp(100));
const std::string kVoc = VocFileHeader() + VocSoundData(131, 0, Ramp(100)) + kVocTerminator;
const std::string kQob = QobHeaderBytes(0x14, 0, 8000, 1, 100) + Ramp(100);

std::vector<LocationCase> Cases() {
  return {
      {"TulsemaShortHeader", TULSEMA_PATH, kWav.substr(0, 20), "out\n", 100,
       "Runtime error 100 at F32C:001A."},
      {"TulsemaTargetIsAFolder", TULSEMA_PATH, kWav, "folder\n", 5,
       "Runtime error 005 at F32C:0053."},
      {"TulsemaTargetPathMissing", TULSEMA_PATH, kWav, "no/such/out\n", 3,
       "Runtime error 003 at F32C:0053."},
      {"TulsemaDiskFull", TULSEMA_PATH, kWav, "/dev/full\nY", 101,
       "Runtime error 101 at F32C:0055."},
      {"KestrinShortHeader", KESTRIN_PATH, kVoc.substr(0, 20), "out\n", 100,
       "Runtime error 100 at 3A77:0013."},
      {"KestrinShortSamples", KESTRIN_PATH, kVoc.substr(0, 30), "out\n", 100,
       "Runtime error 100 at 3FEB:001A."},
      {"KestrinTargetIsAFolder", KESTRIN_PATH, kVoc, "folder\n", 5,
       "Runtime error 005 at 3A77:0035."},
      {"KestrinDiskFull", KESTRIN_PATH, kVoc, "/dev/full\nY", 101,
       "Runtime error 101 at 3A77:003A."},
      {"MobraneShortHeader", MOBRANE_PATH, kQob.substr(0, 30), "out\n", 100,
       "Runtime error 100 at 49FB:0013."},
      {"MobraneShortSamples", MOBRANE_PATH, kQob.substr(0, 60), "out\n", 100,
       "Runtime error 100 at 49FB:0061."},
      {"MobraneTargetIsAFolder", MOBRANE_PATH, kQob, "folder\n", 5,
       "Runtime error 005 at 49FB:007B."},
      {"MobraneDiskFull", MOBRANE_PATH, kQob, "/dev/full\nY", 101,
       "Runtime error 101 at 49FB:003B."},
  };
}

class ReportLocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(ReportLocationTest, NamesTheFailingCheck) {
  TempDirectory dir;
  WriteFileBytes(dir / "in", GetParam().Source);
  std::filesystem::create_directory(dir / "folder");
  SessionOptions options;
  options.program = GetParam().Program;
  options.workingDirectory = dir.Path().string();
  options.controllingTerminal = false;
  TerminalSession session(options);
  session.Type("in\n" + GetParam().Answers);
  session.CloseInput();
  EXPECT_EQ(session.WaitExit(), GetParam().ExitCode);
  EXPECT_THAT(session.Output(), EndsWith(std::string(GetParam().Report) + "\r\n"));
}

std::string CaseName(const testing::TestParamInfo<LocationCase>& param) {
  return param.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ReportLocationTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
