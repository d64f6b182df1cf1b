// The script that converts every file of a folder, exactly as the README and each manual page
// print it: taken from the document, run by /bin/sh in a pseudo-terminal over three files (one
// new target, one existing target to replace, one source that fails), so each program reads its
// answers from the script's pipe while it has a terminal of its own. Sources the program cannot
// read, which it takes for missing and ends with exit code 0, and a program that ends with 0 but
// made no target, count as failed conversions too.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "emulator.h"
#include "program_texts.h"
#include "sound_files.h"
#include "temp_directory.h"
#include "terminal_session.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::SessionOptions;
using testsupport::TerminalSession;

using testsupport::kQuestion;
const std::string kShebang = "#!/bin/sh\n";

// The README's code block that opens with "#!/bin/sh", without its four-space indent.
std::string ScriptInMarkdown(const std::string& markdown) {
  const std::size_t start = markdown.find("\n    " + kShebang);
  if (start == std::string::npos) {
    return "";
  }
  std::string script;
  std::size_t line = start + 1;
  while (line < markdown.size()) {
    const std::size_t end = markdown.find('\n', line);
    const std::string text = markdown.substr(line, end - line);
    if (text.rfind("    ", 0) != 0) {
      break;  // a blank or unindented line ends the block
    }
    script += text.substr(4) + "\n";
    line = end + 1;
  }
  return script;
}

// The manual page's example between ".EX" and ".EE" that opens with "#!/bin/sh", with the
// escapes it uses undone as a reader's terminal shows them.
std::string ScriptInManualPage(const std::string& roff) {
  const std::size_t start = roff.find(".EX\n" + kShebang);
  if (start == std::string::npos) {
    return "";
  }
  const std::size_t body = start + 4;
  std::string script = roff.substr(body, roff.find("\n.EE\n", body) + 1 - body);
  script = std::regex_replace(script, std::regex(R"(\\\(aq)"), "'");
  script = std::regex_replace(script, std::regex(R"(\\-)"), "-");
  return std::regex_replace(script, std::regex(R"(\\e)"), "\\");
}

// A program's part: its files and what it makes of them.
struct Conversion {
  const char* Name;  // as the script calls it
  const char* ProgramPath;
  std::string SourcePrompt;
  std::string SourceExtension;
  std::string TargetExtension;
  std::string (*Source)(std::size_t samples);
  std::string (*Target)(std::size_t samples);
  std::string FailingSource;  // ends the program with runtime error 100
};

std::string Voc(std::size_t samples) {
  return VocFileHeader() + VocSoundData(166, 0, Ramp(samples)) + kVocTerminator;
}
std::string QobFromVoc(std::size_t samples) {
  return QobHeaderBytes(0x14, 0, 11111, 1, static_cast<std::uint32_t>(samples)) + Ramp(samples);
}
std::string Qob(std::size_t samples) {
  return QobHeaderBytes(0x14, 0, 8000, 1, static_cast<std::uint32_t>(samples)) + Ramp(samples);
}
std::string VocFromQob(std::size_t samples) {
  return VocFileHeader() + VocNewSoundData(8000, 1, 0, Ramp(samples)) + kVocTerminator;
}
std::string Wav(std::size_t samples) {
  return WavFile({1, 8000, 8}, Ramp(samples));
}
std::string QobFromWav(std::size_t samples) {
  return QobHeaderBytes(0x14, 0, 8000, 1, static_cast<std::uint32_t>(samples + 12)) +
         Wav(samples).substr(32);
}

const Conversion kKestrin = {.Name = "kestrin",
                             .ProgramPath = KESTRIN_PATH,
                             .SourcePrompt = testsupport::kKestrinTexts.SourcePrompt,
                             .SourceExtension = "voc",
                             .TargetExtension = "qob",
                             .Source = Voc,
                             .Target = QobFromVoc,
                             // no terminator block
                             .FailingSource = VocFileHeader() + VocSoundData(166, 0, Ramp(10))};
const Conversion kMobrane = {.Name = "mobrane",
                             .ProgramPath = MOBRANE_PATH,
                             .SourcePrompt = testsupport::kMobraneTexts.SourcePrompt,
                             .SourceExtension = "qob",
                             .TargetExtension = "voc",
                             .Source = Qob,
                             .Target = VocFromQob,
                             .FailingSource = Qob(10).substr(0, 20)};  // a cut header
const Conversion kTulsema = {.Name = "tulsema",
                             .ProgramPath = TULSEMA_PATH,
                             .SourcePrompt = testsupport::kTulsemaTexts.SourcePrompt,
                             .SourceExtension = "wav",
                             .TargetExtension = "qob",
                             .Source = Wav,
                             .Target = QobFromWav,
                             .FailingSource = Wav(10).substr(0, 20)};  // a cut header

struct ScriptCase {
  const char* Name;
  const char* Document;  // relative to the source folder
  Conversion Program;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.Name;
}

class FolderScriptTest : public testing::TestWithParam<ScriptCase> {
 protected:
  std::string Script() const {
    const std::string text = ReadFileBytes(std::string(SOURCE_DIR) + "/" + GetParam().Document);
    return std::string(GetParam().Document).ends_with(".md") ? ScriptInMarkdown(text)
                                                             : ScriptInManualPage(text);
  }

  TempDirectory dir_;
};

TEST_P(FolderScriptTest, ConvertsEachFileAnsweringTheQuestionAndReportsTheFailure) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const Conversion& c = GetParam().Program;
  const std::string script = Script();
  ASSERT_THAT(script, testing::StartsWith(kShebang)) << GetParam().Document;
  WriteFileBytes(dir_ / "convert", script);
  std::filesystem::create_directory(dir_ / "folder");
  const std::string folder = dir_ / "folder";
  const auto In = [&](const std::string& stem, const std::string& extension) {
    return folder + "/" + stem + "." + extension;
  };
  WriteFileBytes(In("a", c.SourceExtension), c.Source(10));
  WriteFileBytes(In("b", c.SourceExtension), c.Source(20));
  WriteFileBytes(In("b", c.TargetExtension), "previous");
  WriteFileBytes(In("c", c.SourceExtension), c.FailingSource);

  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {dir_ / "convert", folder};
  const std::string programFolder = std::filesystem::path(c.ProgramPath).parent_path().string();
  const char* path = std::getenv("PATH");
  options.environment = {{"PATH", programFolder + ":" + (path ? path : "/usr/bin:/bin")}};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 1);

  EXPECT_EQ(ReadFileBytes(In("a", c.TargetExtension)), c.Target(10));
  EXPECT_EQ(ReadFileBytes(In("b", c.TargetExtension)), c.Target(20));
  // The pty's output processing turns each line feed into CR LF.
  const std::string& output = session.Output();
  for (const char* stem : {"a", "b", "c"}) {
    EXPECT_THAT(output, HasSubstr(c.SourcePrompt + stem + "." + c.SourceExtension + "\r\r\n"));
  }
  EXPECT_EQ(output.find(kQuestion), output.rfind(kQuestion));
  EXPECT_THAT(output, HasSubstr(kQuestion + "Y\r\r\n"));
  EXPECT_THAT(output, HasSubstr("Runtime error 100 at "));
  EXPECT_THAT(output, HasSubstr("c." + c.SourceExtension + ": " + c.Name +
                                " ended with exit code 100\r\n"));
  EXPECT_THAT(output, Not(HasSubstr("\x1b[")));
}

// The command words that run a program as an ordinary user, whom a file's mode binds: none when
// the test is one; under root, setpriv with the user nobody. No value when root has neither.
std::optional<std::vector<std::string>> AsOrdinaryUser() {
  if (::geteuid() != 0) {
    return std::vector<std::string>{};
  }
  const struct passwd* nobody = ::getpwnam("nobody");
  for (const char* setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (nobody != nullptr && ::access(setpriv, X_OK) == 0) {
      return std::vector<std::string>{setpriv, "--reuid=" + std::to_string(nobody->pw_uid),
                                      "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups",
                                      "--"};
    }
  }
  return std::nullopt;
}

// A good source, a short one and two the program may not read, one of them with an older
// target beside it: the unreadable ones are reported on standard error, not converted, and the
// script ends with exit code 1.
TEST_P(FolderScriptTest, ReportsSourcesItCannotReadAsNotConverted) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const std::optional<std::vector<std::string>> asUser = AsOrdinaryUser();
  if (!asUser) {
    GTEST_SKIP()
        << "running as root without setpriv: no ordinary user to whom a file is unreadable";
  }
  const Conversion& c = GetParam().Program;
  WriteFileBytes(dir_ / "convert", Script());
  std::filesystem::create_directory(dir_ / "folder");
  const std::string folder = dir_ / "folder";
  const auto In = [&](const std::string& stem, const std::string& extension) {
    return folder + "/" + stem + "." + extension;
  };
  WriteFileBytes(In("a", c.SourceExtension), c.Source(10));
  WriteFileBytes(In("c", c.SourceExtension), c.FailingSource);
  WriteFileBytes(In("d", c.SourceExtension), c.Source(10));
  WriteFileBytes(In("d", c.TargetExtension), "previous");
  WriteFileBytes(In("e", c.SourceExtension), c.Source(10));
  // The ordinary user, nobody under root, goes into the folders and writes the targets.
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(In("d", c.SourceExtension).c_str(), 0), 0);
  ASSERT_EQ(::chmod(In("e", c.SourceExtension).c_str(), 0), 0);

  SessionOptions options;
  std::vector<std::string> command = *asUser;
  command.insert(command.end(), {"/bin/sh", dir_ / "convert", folder});
  options.program = command.front();
  options.arguments.assign(command.begin() + 1, command.end());
  const std::string programFolder = std::filesystem::path(c.ProgramPath).parent_path().string();
  options.environment = {{"PATH", programFolder + ":/usr/bin:/bin"}};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 1) << session.Output();

  EXPECT_EQ(ReadFileBytes(In("a", c.TargetExtension)), c.Target(10));
  EXPECT_EQ(ReadFileBytes(In("d", c.TargetExtension)), "previous");
  EXPECT_FALSE(std::filesystem::exists(In("e", c.TargetExtension)));
  const std::string& output = session.Output();
  EXPECT_THAT(output, HasSubstr("c." + c.SourceExtension + ": " + c.Name +
                                " ended with exit code 100\r\n"));
  for (const char* stem : {"d", "e"}) {
    EXPECT_THAT(output, HasSubstr(std::string(stem) + "." + c.SourceExtension +
                                  ": not converted: it cannot be read (" + c.Name +
                                  " took it for missing)\r\n"));
  }
  EXPECT_THAT(output, Not(HasSubstr("a." + c.SourceExtension + ": not converted")));
}

// A program that ends with exit code 0 but leaves no target (here one that reads its answers
// and does nothing) is a failed conversion as well.
TEST_P(FolderScriptTest, CountsExitCodeZeroWithoutATargetAsAFailure) {
  const Conversion& c = GetParam().Program;
  WriteFileBytes(dir_ / "convert", Script());
  std::filesystem::create_directory(dir_ / "stand-in");
  WriteFileBytes(dir_ / ("stand-in/" + std::string(c.Name)), "#!/bin/sh\ncat >/dev/null\n");
  ASSERT_EQ(::chmod((dir_ / ("stand-in/" + std::string(c.Name))).c_str(), 0755), 0);
  std::filesystem::create_directory(dir_ / "folder");
  const std::string folder = dir_ / "folder";
  WriteFileBytes(folder + "/a." + c.SourceExtension, c.Source(10));

  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {dir_ / "convert", folder};
  options.environment = {{"PATH", dir_ / "stand-in" + ":/usr/bin:/bin"}};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 1) << session.Output();
  EXPECT_THAT(session.Output(),
              HasSubstr("a." + c.SourceExtension + ": not converted: " + c.Name +
                        " ended with exit code 0 and made no a." + c.TargetExtension + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Documents, FolderScriptTest,
                         testing::Values(ScriptCase{"Readme", "README.md", kKestrin},
                                         ScriptCase{"KestrinPage", "man/kestrin.1", kKestrin},
                                         ScriptCase{"MobranePage", "man/mobrane.1", kMobrane},
                                         ScriptCase{"TulsemaPage", "man/tulsema.1", kTulsema}),
                         [](const testing::TestParamInfo<ScriptCase>& row) {
                           return std::string(row.param.Name);
                         });

// Right after the build the programs are not on the path yet: the README's own command for that
// moment runs the script with the built kestrin, from a source folder whose build folder is
// this build.
TEST(FolderScriptAfterTheBuildTest, ReadmeCommandRunsTheScriptWithTheBuiltProgram) {
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << testsupport::kShellCannotStartEmulatedPrograms;
  }
  const std::string readme = ReadFileBytes(std::string(SOURCE_DIR) + "/README.md");
  const std::regex command(R"(`(PATH="\$PWD/build/[a-z]+:\$PATH" sh convert-voc\s+voices)`)");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(readme, found, command)) << "no command for the built programs";
  TempDirectory source;
  const std::filesystem::path build =
      std::filesystem::path(KESTRIN_PATH).parent_path().parent_path();
  std::filesystem::create_directory_symlink(build, source / "build");
  WriteFileBytes(source / "convert-voc", ScriptInMarkdown(readme));
  std::filesystem::create_directory(source / "voices");
  WriteFileBytes(source / "voices/a.voc", Voc(10));

  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", std::regex_replace(found[1].str(), std::regex(R"(\s+)"), " ")};
  options.workingDirectory = source.Path().string();
  options.environment = {{"PATH", "/usr/bin:/bin"}, {"PWD", source.Path().string()}};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(std::chrono::seconds(30)), 0) << session.Output();
  EXPECT_EQ(ReadFileBytes(source / "voices/a.qob"), QobFromVoc(10));
}

}  // namespace
