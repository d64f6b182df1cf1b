// Shared pieces of the converters' end-to-end tests: a fixture that runs a converter in a
// pseudo-terminal in a fresh directory, types at its prompts and collects what it shows, its
// exit code and whether it gave the terminal back as it found it.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "program_texts.h"
#include "temp_directory.h"
#include "terminal_session.h"

using testsupport::kBannerLine2;
using testsupport::kClear;
using testsupport::kMissing;
using testsupport::kQuestion;
using testsupport::ProgramTexts;
using testsupport::SessionOptions;
using testsupport::TerminalSession;

// One converter: the path of its binary and the texts by which it differs from the others.
struct ConverterTexts {
  std::string Program;
  std::string Banner;  // both lines, with their line ends
  std::string SourcePrompt;
  std::string TargetPrompt;
};

inline const std::string kInterrupt = "\x03";

// The converter whose binary is `program` and whose texts are `texts`.
inline ConverterTexts TextsOf(const std::string& program, const ProgramTexts& texts) {
  return {program, texts.BannerLine1 + kBannerLine2, texts.SourcePrompt, texts.TargetPrompt};
}

struct Step {
  std::string WaitFor;  // typed only once this is on the screen
  std::string Type;
};

struct Outcome {
  int ExitCode = -1;
  std::string Screen;  // everything after the clear-screen sequence
  std::string Raw;
};

class ConverterTest : public testing::Test {
 protected:
  explicit ConverterTest(ConverterTexts texts) : texts_(std::move(texts)) {}

  SessionOptions Options() const {
    SessionOptions options;
    options.program = texts_.Program;
    options.workingDirectory = dir_.Path().string();
    return options;
  }

  Outcome Converse(const std::vector<Step>& steps, SessionOptions options) {
    TerminalSession session(options);
    std::size_t seen = 0;
    for (const Step& step : steps) {
      if (!step.WaitFor.empty()) {
        EXPECT_TRUE(session.WaitFor(step.WaitFor, std::chrono::seconds(5), seen))
            << "waiting for " << step.WaitFor << " in " << session.Output();
        seen = session.Output().find(step.WaitFor, seen) + step.WaitFor.size();
      }
      session.Type(step.Type);
    }
    Outcome outcome;
    outcome.ExitCode = session.WaitExit();
    outcome.Raw = session.Output();
    const auto clear = outcome.Raw.find(kClear);
    outcome.Screen =
        clear == std::string::npos ? outcome.Raw : outcome.Raw.substr(clear + kClear.size());
    if (options.controllingTerminal) {
      ExpectTerminalRestored(session);
    }
    return outcome;
  }

  Outcome Converse(const std::vector<Step>& steps) { return Converse(steps, Options()); }

  // Types the two names and, when given, the answer to the overwrite question.
  Outcome Convert(const std::string& source, const std::string& target,
                  const std::optional<std::string>& answer = std::nullopt) {
    std::vector<Step> steps = {{texts_.SourcePrompt, source + "\r"},
                               {texts_.TargetPrompt, target + "\r"}};
    if (answer) {
      steps.push_back({kQuestion, *answer});
    }
    return Converse(steps);
  }

  static void ExpectTerminalRestored(const TerminalSession& session) {
    const termios now = session.TerminalSettings();
    const termios before = session.InitialSettings();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cc[VQUIT], before.c_cc[VQUIT]);
    EXPECT_EQ(now.c_cc[VSUSP], before.c_cc[VSUSP]);
    // Bracketed paste, on with raw mode, is off again: requests to turn it on (again after a stop
    // the program could not answer, SIGSTOP) were each time followed by one to turn it off.
    EXPECT_FALSE(session.PastesMarked());
    EXPECT_THAT(session.PasteModeRequests(), testing::MatchesRegex("(h+l)*"));
  }

  std::string Dialogue(const std::string& source, const std::string& target) const {
    return texts_.Banner + texts_.SourcePrompt + source + "\r\n" + texts_.TargetPrompt + target +
           "\r\n";
  }

  std::string Path(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& bytes) { WriteFileBytes(Path(name), bytes); }
  std::string Get(const std::string& name) const { return ReadFileBytes(Path(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  ConverterTexts texts_;
  TempDirectory dir_;
};

MATCHER_P(EndsWithReport, number, "ends with the runtime-error report for " + std::string(number)) {
  return std::regex_search(arg, std::regex("Runtime error " + std::string(number) +
                                           " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r+\n$"));
}
