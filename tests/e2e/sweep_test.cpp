// Truncated and corrupted sources, end to end. Every prefix of a VOC file that holds each block
// type, of a WAV file and of a QOB file, and copies of them with one byte changed, must end the
// way the programs document it: runtime error 100, a refusal line, or a normal end, never a
// crash or a hang; and the target must hold exactly what the program is documented to leave.
// The sweeps run hundreds of sessions, so they run the programs without a terminal (the names
// on standard input, one a line), several at a time. Last, no program may ever change its
// source file, whichever way it ends.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "converter_session.h"
#include "emulator.h"
#include "fault_calls.h"
#include "sound_files.h"
#include "static_programs.h"

namespace {

const ConverterTexts kTulsema = TextsOf(TULSEMA_PATH, testsupport::kTulsemaTexts);
const ConverterTexts kKestrin = TextsOf(KESTRIN_PATH, testsupport::kKestrinTexts);
const ConverterTexts kMobrane = TextsOf(MOBRANE_PATH, testsupport::kMobraneTexts);

const std::string kPrevious = "previous";

// Sample bytes that differ from block to block, so that bytes copied from the wrong place show.
std::string Pattern(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 13 + seed * 37 + 5) & 0xFF);
  }
  return bytes;
}

std::uint32_t Size(const std::string& bytes) {
  return static_cast<std::uint32_t>(bytes.size());
}

// A copy of `bytes` with the byte at `offset` replaced.
std::string WithByte(std::string bytes, std::size_t offset, std::uint8_t value) {
  bytes.at(offset) = static_cast<char>(value);
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// How a run ends.

struct Expected {
  int ExitCode = 0;   // 100 means the runtime-error report follows the text shown
  std::string Shown;  // the console after the dialogue, without the report
  // The target afterwards; none: the run creates no target, and an existing one stays as it was.
  std::optional<std::string> Target;
};

// The modification time of every source is set far in the past, so that any write shows.
constexpr timespec kSourceTime = {1000000000, 123456789};

struct FileState {
  std::string Bytes;
  ino_t Inode = 0;
  timespec Modified{};
};

FileState StateOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return {};
  }
  return {ReadFileBytes(path), status.st_ino, status.st_mtim};
}

void PutSource(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, bytes);
  const timespec times[2] = {kSourceTime, kSourceTime};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Empty when the source is still the file that was put there, byte for byte and with its old
// modification time; otherwise what changed.
std::string SourceChange(const FileState& before, const std::string& path) {
  const FileState after = StateOf(path);
  std::string change;
  if (after.Inode != before.Inode) {
    change += "the source was replaced or removed; ";
  }
  if (after.Bytes != before.Bytes) {
    change += "its bytes changed; ";
  }
  if (after.Modified.tv_sec != before.Modified.tv_sec ||
      after.Modified.tv_nsec != before.Modified.tv_nsec) {
    change += "its modification time changed; ";
  }
  return change;
}

// Sizes and the first differing offset, instead of pages of binary bytes.
testing::AssertionResult SameTarget(const std::optional<std::string>& actual,
                                    const std::optional<std::string>& expected) {
  if (actual == expected) {
    return testing::AssertionSuccess();
  }
  if (!actual || !expected) {
    return testing::AssertionFailure() << "target " << (actual ? "present" : "missing")
                                       << ", expected it " << (expected ? "present" : "missing");
  }
  const auto common = std::min(actual->size(), expected->size());
  const auto differ = std::mismatch(
      actual->begin(), actual->begin() + static_cast<std::ptrdiff_t>(common), expected->begin());
  return testing::AssertionFailure()
         << "target of " << actual->size() << " bytes, expected " << expected->size()
         << "; first difference at offset " << (differ.first - actual->begin());
}

// ---------------------------------------------------------------------------------------------
// Runs without a terminal, many at a time.

struct PipedRun {
  const ConverterTexts* Texts;
  std::string Source;
  // An existing target, which the answer "y" to the overwrite question lets the program replace.
  std::optional<std::string> OldTarget;
};

struct PipedResult {
  int ExitCode = -1;
  std::string Output;
  std::optional<std::string> Target;
  std::string SourceChange;
};

const std::string kSourceName = "source";
const std::string kTargetName = "target";

PipedResult RunPiped(const PipedRun& run) {
  PipedResult result;
  try {
    TempDirectory dir;
    PutSource(dir / kSourceName, run.Source);
    const FileState before = StateOf(dir / kSourceName);
    if (run.OldTarget) {
      WriteFileBytes(dir / kTargetName, *run.OldTarget);
    }
    SessionOptions options;
    options.program = run.Texts->Program;
    options.workingDirectory = dir.Path().string();
    options.controllingTerminal = false;
    TerminalSession session(options);
    session.Type(kSourceName + "\n" + kTargetName + "\n" + (run.OldTarget ? "y" : ""));
    session.CloseInput();
    result.ExitCode = session.WaitExit();
    result.Output = session.Output();
    if (std::filesystem::exists(dir / kTargetName)) {
      result.Target = ReadFileBytes(dir / kTargetName);
    }
    result.SourceChange = SourceChange(before, dir / kSourceName);
  } catch (const std::exception& error) {
    result.Output = error.what();
  }
  return result;
}

// `run` of each of `runs`, several at a time; the results in the order of the runs.
template <typename Run, typename Runner>
auto RunInParallel(const std::vector<Run>& runs, Runner run) {
  std::vector<decltype(run(runs.front()))> results(runs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < runs.size(); i = next++) {
      results[i] = run(runs[i]);
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) {
    threads.emplace_back(work);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return results;
}

std::vector<PipedResult> RunAll(const std::vector<PipedRun>& runs) {
  return RunInParallel(runs, RunPiped);
}

// The dialogue as it shows without a terminal: no clear-screen, the names echoed as typed.
std::string PipedDialogue(const PipedRun& run) {
  const ConverterTexts& t = *run.Texts;
  return t.Banner + t.SourcePrompt + kSourceName + "\r\n" + t.TargetPrompt + kTargetName + "\r\n" +
         (run.OldTarget ? kQuestion + "Y\r\n" : "");
}

void ExpectOutcome(const PipedRun& run, const PipedResult& got, const Expected& want) {
  EXPECT_EQ(got.ExitCode, want.ExitCode);
  const std::string before = PipedDialogue(run) + want.Shown;
  if (want.ExitCode == 100) {
    EXPECT_THAT(got.Output, testing::StartsWith(before));
    if (got.Output.size() >= before.size()) {
      const std::string report = got.Output.substr(before.size());
      EXPECT_TRUE(std::regex_match(
          report, std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
          << report;
    }
  } else {
    EXPECT_EQ(got.Output, before);
  }
  EXPECT_TRUE(SameTarget(got.Target, want.Target ? want.Target : run.OldTarget));
  EXPECT_EQ(got.SourceChange, "");
}

// Every prefix of `source`, each without a target and over an existing one.
void SweepPrefixes(const ConverterTexts& program, const std::string& source,
                   const std::function<Expected(std::size_t)>& expectedFor) {
  std::vector<PipedRun> runs;
  for (std::size_t length = 0; length <= source.size(); ++length) {
    runs.push_back({&program, source.substr(0, length), std::nullopt});
    runs.push_back({&program, source.substr(0, length), kPrevious});
  }
  const std::vector<PipedResult> results = RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << runs[i].Source.size() << " of " << source.size() << " bytes"
                                    << (runs[i].OldTarget ? ", over a target" : ""));
    ExpectOutcome(runs[i], results[i], expectedFor(runs[i].Source.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// kestrin: a VOC file and what reading it does.

using testsupport::kTerminatorLine;
using testsupport::Summary;
const std::string kPlaceholder = QobHeaderBytes(0, 0, 0, 1, 0);

std::string ShortBlockLine(int blockType) {
  return "Block Type " + std::to_string(blockType) + " is shorter than its own fields.\r\n";
}

// A VOC file built block by block, together with what kestrin does as it walks it: each piece of
// console text it shows and each run of bytes it adds to the QOB file is tied to the source
// length its reads need before it happens. The outcome for any prefix of the file follows: the
// first read that comes up short ends the run with runtime error 100.
//
// The files here are far smaller than one 65,535-byte chunk, so each sound block is copied in
// one piece with one dot; a block claiming more bytes than the file holds fails on its first
// chunk.
class VocReading {
 public:
  VocReading() : bytes_(VocFileHeader()) {
    // The 26 header bytes are read and set aside; then the placeholder header goes out.
    steps_.push_back({bytes_.size(), "", kPlaceholder});
  }

  const std::string& Bytes() const { return bytes_; }

  // Type 1. `length` is the BlockLength written, by default the fields and the samples.
  void SoundData(std::uint8_t timeConstant, std::uint8_t pack, const std::string& samples,
                 std::optional<std::uint32_t> length = std::nullopt) {
    const std::uint32_t blockLength = length.value_or(Size(samples) + 2);
    std::string fields;
    AppendLe(fields, timeConstant, 1);
    AppendLe(fields, pack, 1);
    const std::size_t start = Append(VocBlockWithLength(1, blockLength, fields + samples));
    Show(start + 1, "Converting Block Type 1.");
    if (blockLength < 2) {
      End(start + 6, "\r\n" + ShortBlockLine(1), 1);
      return;
    }
    Copy(start + 6, blockLength - 2,
         ".\r\nBlock Type 1: " + std::to_string(blockLength) + " bytes converted.\r\n");
  }

  // Type 2.
  void Continuation(const std::string& samples,
                    std::optional<std::uint32_t> length = std::nullopt) {
    const std::uint32_t blockLength = length.value_or(Size(samples));
    const std::size_t start = Append(VocBlockWithLength(2, blockLength, samples));
    Show(start + 1, "Converting Block 2, Voice Continuation.\r\n");
    Copy(start + 4, blockLength,
         ".\r\nBlock Type 2: " + std::to_string(blockLength) + " bytes converted.\r\n");
  }

  // Types 3, 4, 6 and 7 are passed over at their standard size, whatever their length says.
  void Silence(std::uint16_t silenceLength, std::uint8_t timeConstant, std::uint32_t length = 3) {
    std::string fields;
    AppendLe(fields, silenceLength, 2);
    AppendLe(fields, timeConstant, 1);
    Skipped(3, length, fields, "Skipping a Silence Block (Block Type 3)\r\n");
  }
  void Marker(std::uint16_t number, std::uint32_t length = 2) {
    std::string fields;
    AppendLe(fields, number, 2);
    Skipped(4, length, fields, "Skipping a Marker Block (Block Type 4)\r\n");
  }
  void RepeatStart(std::uint16_t count, std::uint32_t length = 2) {
    std::string fields;
    AppendLe(fields, count, 2);
    Skipped(6, length, fields, "Skipping the repeat loop, loop will play ONCE\r\n");
  }
  void RepeatEnd(std::uint32_t length = 0) {
    Skipped(7, length, "", "End of Repeat Loop found...\r\n");
  }

  // Type 5: the length says how much text is passed over.
  void Text(const std::string& text, std::optional<std::uint32_t> length = std::nullopt) {
    const std::uint32_t blockLength = length.value_or(Size(text));
    const std::size_t start = Append(VocBlockWithLength(5, blockLength, text));
    Show(start + 1, "Skipping embedded ASCII text (Block Type 5)\r\n");
    Show(start + 4 + blockLength, "");
  }

  // Type 8.
  void Extended(std::uint16_t timeConstant, std::uint8_t pack, std::uint8_t mode) {
    const std::size_t start = Append(VocExtended(timeConstant, pack, mode));
    Show(start + 1, "An extended block was found (8), reading data...\r\n");
    Show(start + 8, "");
  }

  // Type 9.
  void NewSoundData(std::uint32_t sampleRate, std::uint8_t channelCount, std::uint16_t codec,
                    std::uint8_t bitsPerSample, const std::string& samples,
                    std::optional<std::uint32_t> length = std::nullopt) {
    const std::uint32_t blockLength = length.value_or(Size(samples) + 12);
    const std::string fields = VocNewSoundFields(sampleRate, bitsPerSample, channelCount, codec);
    const std::size_t start = Append(VocBlockWithLength(9, blockLength, fields + samples));
    Show(start + 1, "Converting Block 9.");
    const bool sixteenBit = codec == 4;
    if (sixteenBit) {
      Show(start + 16, "HA! Sixteen Bit DAC found!\r\n");
    }
    if (blockLength < 12) {
      End(start + 16, (sixteenBit ? "" : "\r\n") + ShortBlockLine(9), 1);
      return;
    }
    Copy(start + 16, blockLength - 12,
         ".\r\nBlock Type 9: " + std::to_string(blockLength - 12) + " bytes converted.\r\n");
  }

  // A type byte of 10 or more: no block; the next byte is the next type.
  void NoBlock(std::uint8_t type) { Show(Append(std::string(1, static_cast<char>(type))) + 1, ""); }

  // Type 0: the header that replaces the placeholder, and the summary.
  void Terminator(const std::string& finalHeader, const std::string& summary) {
    const std::size_t start = Append(kVocTerminator);
    Step step{start + 1, kTerminatorLine + summary};
    step.FinalHeader = finalHeader;
    step.ExitCode = 0;
    steps_.push_back(step);
  }

  // Bytes that are never read as a block: after the terminator, or inside another block.
  void Unread(const std::string& bytes) { Append(bytes); }

  Expected After(std::size_t sourceLength) const {
    // The target is created before anything is read.
    Expected outcome{100, "", std::string()};
    for (const Step& step : steps_) {
      if (step.ReadTo > sourceLength) {
        return outcome;
      }
      outcome.Shown += step.Shown;
      *outcome.Target += step.Written + bytes_.substr(step.CopyFrom, step.CopyCount);
      if (step.FinalHeader) {
        outcome.Target->replace(0, kPlaceholder.size(), *step.FinalHeader);
      }
      if (step.ExitCode) {
        outcome.ExitCode = *step.ExitCode;
        return outcome;
      }
    }
    return outcome;  // no terminator: the walk reads on past the end
  }

 private:
  struct Step {
    std::size_t ReadTo;  // the source length the reads up to this step need
    std::string Shown{};
    std::string Written{};  // bytes of the program's own added to the target
    std::size_t CopyFrom = 0;
    std::size_t CopyCount = 0;  // source bytes copied to the target
    std::optional<std::string> FinalHeader{};
    std::optional<int> ExitCode{};  // the run ends after this step
  };

  std::size_t Append(const std::string& bytes) {
    const std::size_t start = bytes_.size();
    bytes_ += bytes;
    return start;
  }
  void Show(std::size_t readTo, const std::string& text) { steps_.push_back({readTo, text}); }
  void Copy(std::size_t from, std::size_t count, const std::string& text) {
    steps_.push_back({from + count, text, "", from, count});
  }
  void End(std::size_t readTo, const std::string& text, int exitCode) {
    Step step{readTo, text};
    step.ExitCode = exitCode;
    steps_.push_back(step);
  }
  void Skipped(std::uint8_t type, std::uint32_t length, const std::string& fields,
               const std::string& line) {
    const std::size_t start = Append(VocBlockWithLength(type, length, fields));
    Show(start + 1, line);
    Show(start + 4 + fields.size(), "");
  }

  std::string bytes_;
  std::vector<Step> steps_;
};

// The blocks of the swept VOC file in file order; a corrupted variant replaces some of them by
// what the changed bytes read as.
using Blocks = std::function<void(VocReading&)>;

const std::string kText("swept\0", 6);
const std::string kNewSamples = Pattern(24, 9);
const std::string kSoundSamples = Pattern(20, 1);
const std::string kContinuationSamples = Pattern(15, 2);

// The swept file, 156 bytes: a block of each type 0 to 9, a type byte that starts no block, and
// two bytes after the terminator that are never read. The type 8 block sets the settings for the
// type 1 block after it, which are the final ones: stereo 8-bit PCM at 20,000 Hz per channel.
struct VocScript {
  Blocks Text = [](VocReading& r) { r.Text(kText); };
  Blocks NewSound = [](VocReading& r) { r.NewSoundData(22050, 1, 4, 16, kNewSamples); };
  Blocks Silence = [](VocReading& r) { r.Silence(8000, 0x83); };
  Blocks Extended = [](VocReading& r) { r.Extended(0xE700, 0, 1); };
  Blocks Sound = [](VocReading& r) { r.SoundData(100, 2, kSoundSamples); };
  Blocks Continuation = [](VocReading& r) { r.Continuation(kContinuationSamples); };
  Blocks NoBlock = [](VocReading& r) { r.NoBlock(0x0A); };
  Blocks RepeatStart = [](VocReading& r) { r.RepeatStart(2); };
  Blocks Marker = [](VocReading& r) { r.Marker(7); };
  Blocks RepeatEnd = [](VocReading& r) { r.RepeatEnd(); };
  Blocks Terminator = [](VocReading& r) {
    r.Terminator(QobHeaderBytes(0x14, 1, 40000, 1, 59),
                 Summary("Stereo\r\n", "8 Bit (unpacked)\r\n", 20000));
  };
  Blocks AfterTerminator = [](VocReading& r) { r.Unread("\x0B\x0C"); };

  VocReading Play() const {
    VocReading reading;
    for (const Blocks* blocks :
         {&Text, &NewSound, &Silence, &Extended, &Sound, &Continuation, &NoBlock, &RepeatStart,
          &Marker, &RepeatEnd, &Terminator, &AfterTerminator}) {
      (*blocks)(reading);
    }
    return reading;
  }
};

TEST(TruncationSweepTest, EveryPrefixOfAVocFileWithEachBlockType) {
  const VocReading reading = VocScript().Play();
  ASSERT_EQ(reading.After(reading.Bytes().size()).ExitCode, 0) << "the whole file converts";
  SweepPrefixes(kKestrin, reading.Bytes(),
                [&](std::size_t length) { return reading.After(length); });
}

struct VocCorruption {
  const char* Name;
  std::function<void(VocScript&)> Change;  // what the file with the changed byte reads as
};

const VocCorruption kVocCorruptions[] = {
    // The lost terminator lets the walk go on over the bytes after it, to the end of the file.
    {"TerminatorTypeChanged",
     [](VocScript& s) {
       s.Terminator = [](VocReading& r) { r.NoBlock(0x80); };
       s.AfterTerminator = [](VocReading& r) {
         r.NoBlock(0x0B);
         r.NoBlock(0x0C);
       };
     }},
    // A repeat end has a 3-byte fixed part: the silence's own fields then start no block.
    {"SilenceTypedAsRepeatEnd",
     [](VocScript& s) {
       s.Silence = [](VocReading& r) {
         r.RepeatEnd(3);
         r.NoBlock(0x40);
         r.NoBlock(0x1F);
         r.NoBlock(0x83);
       };
     }},
    {"ContinuationTypedAsText",
     [](VocScript& s) {
       s.Continuation = [](VocReading& r) { r.Text(kContinuationSamples); };
       s.Terminator = [](VocReading& r) {
         r.Terminator(QobHeaderBytes(0x14, 1, 40000, 1, 44),
                      Summary("Stereo\r\n", "8 Bit (unpacked)\r\n", 20000));
       };
     }},
    // No extended block is pending then, so the type 1 block after it sets its own settings.
    {"ExtendedTypedAsSoundData",
     [](VocScript& s) {
       s.Extended = [](VocReading& r) { r.SoundData(0x00, 0xE7, std::string("\x00\x01", 2)); };
       s.Terminator = [](VocReading& r) {
         r.Terminator(QobHeaderBytes(0x76, 0, 6410, 1, 61),
                      Summary("Mono\r\n", "2.6 Bit (packed)\r\n", 6410));
       };
     }},
    // Only the standard size of a marker is read, whatever its length says.
    {"MarkerLengthIsNotExamined",
     [](VocScript& s) { s.Marker = [](VocReading& r) { r.Marker(7, 0x42); }; }},
    {"SoundDataLengthBeyondTheFile",
     [](VocScript& s) {
       s.Sound = [](VocReading& r) { r.SoundData(100, 2, kSoundSamples, 0x100016); };
     }},
    {"SoundDataShorterThanItsFields",
     [](VocScript& s) { s.Sound = [](VocReading& r) { r.SoundData(100, 2, kSoundSamples, 1); }; }},
    {"NewSoundDataShorterThanItsFields",
     [](VocScript& s) {
       s.NewSound = [](VocReading& r) { r.NewSoundData(22050, 1, 4, 16, kNewSamples, 11); };
     }},
    {"TextLengthBeyondTheFile",
     [](VocScript& s) { s.Text = [](VocReading& r) { r.Text(kText, 0x010006); }; }},
    // The continuation takes in the next 16 bytes as samples; the last length byte of the repeat
    // end is then read as a terminator.
    {"ContinuationLengthTakesInTheBlocksAfterIt",
     [](VocScript& s) {
       s.Continuation = [](VocReading& r) { r.Continuation(kContinuationSamples, 31); };
       s.NoBlock = [](VocReading& r) { r.Unread("\x0A"); };
       s.RepeatStart = [](VocReading& r) { r.Unread(VocBlock(6, std::string("\x02\x00", 2))); };
       s.Marker = [](VocReading& r) { r.Unread(VocBlock(4, std::string("\x07\x00", 2))); };
       s.RepeatEnd = [](VocReading& r) {
         r.Unread(std::string("\x07\x00\x00", 3));
         r.Terminator(QobHeaderBytes(0x14, 1, 40000, 1, 75),
                      Summary("Stereo\r\n", "8 Bit (unpacked)\r\n", 20000));
       };
       s.Terminator = [](VocReading& r) { r.Unread(kVocTerminator); };
     }},
};

TEST(CorruptionSweepTest, VocFilesWithOneByteChanged) {
  const std::string original = VocScript().Play().Bytes();
  std::vector<VocReading> readings;
  std::vector<PipedRun> runs;
  for (const VocCorruption& corruption : kVocCorruptions) {
    VocScript script;
    corruption.Change(script);
    readings.push_back(script.Play());
    runs.push_back({&kKestrin, readings.back().Bytes(), std::nullopt});
  }
  const std::vector<PipedResult> results = RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(kVocCorruptions[i].Name);
    const std::string& changed = runs[i].Source;
    ASSERT_EQ(changed.size(), original.size());
    EXPECT_EQ(std::inner_product(changed.begin(), changed.end(), original.begin(), 0, std::plus<>(),
                                 std::not_equal_to<>()),
              1)
        << "the variant is the swept file with one byte changed";
    ExpectOutcome(runs[i], results[i], readings[i].After(changed.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// tulsema: a WAV file. It reads the 32 bytes it needs before it creates the target, and every
// byte after them is sample data, so every prefix of 32 bytes or more converts.

const std::string kWav = WavFile({1, 8000, 8}, Pattern(50, 3));

TEST(TruncationSweepTest, EveryPrefixOfAWavFile) {
  SweepPrefixes(kTulsema, kWav, [](std::size_t length) {
    if (length < 32) {
      return Expected{100, "", std::nullopt};
    }
    const auto dataLength = static_cast<std::uint32_t>(length - 32);
    return Expected{0, "",
                    QobHeaderBytes(0x14, 0, 8000, 1, dataLength) + kWav.substr(32, dataLength)};
  });
}

struct WavCorruption {
  const char* Name;
  std::size_t Offset;
  std::uint8_t Value;
  std::optional<std::string> Header;  // the QOB header written, or none for a refusal
  std::string Refusal{};
};

// The base file has one channel at 8,000 Hz and 62 bytes after offset 32.
const WavCorruption kWavCorruptions[] = {
    {"RiffSizeIsNotRead", 4, 0xD6, QobHeaderBytes(0x14, 0, 8000, 1, 62)},
    {"FormTypeIsNotChecked", 8, 'w', QobHeaderBytes(0x14, 0, 8000, 1, 62)},
    {"FormatTagIsNotChecked", 20, 0x55, QobHeaderBytes(0x14, 0, 8000, 1, 62)},
    {"ChannelCountThree", 22, 3, QobHeaderBytes(0x14, 2, 8000, 3, 62)},
    {"ChannelCountZero", 22, 0, QobHeaderBytes(0x14, 255, 8000, 0, 62)},
    {"SampleRateIsNotRead", 26, 0x01, QobHeaderBytes(0x14, 0, 8000, 1, 62)},
    {"DataSizeIsCopiedAsItIs", 40, 0xB2, QobHeaderBytes(0x14, 0, 8000, 1, 62)},
    {"ByteRateBeyondSixteenBits", 30, 0x01, std::nullopt,
     "Rate of 73536 Hz is too high for a QOB file (65535 Hz at most).\r\n"},
};

TEST(CorruptionSweepTest, WavFilesWithOneByteChanged) {
  std::vector<PipedRun> runs;
  for (const WavCorruption& corruption : kWavCorruptions) {
    runs.push_back({&kTulsema, WithByte(kWav, corruption.Offset, corruption.Value), std::nullopt});
    runs.push_back({&kTulsema, runs.back().Source, kPrevious});
  }
  const std::vector<PipedResult> results = RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const WavCorruption& corruption = kWavCorruptions[i / 2];
    SCOPED_TRACE(testing::Message()
                 << corruption.Name << (runs[i].OldTarget ? ", over a target" : ""));
    ExpectOutcome(runs[i], results[i],
                  corruption.Header
                      ? Expected{0, "", *corruption.Header + runs[i].Source.substr(32)}
                      : Expected{1, corruption.Refusal, std::nullopt});
  }
}

// ---------------------------------------------------------------------------------------------
// mobrane: a QOB file. It reads and judges the 47-byte header before it creates the target.

// The VOC header and the type 9 block up to its samples, as mobrane writes them for data of
// `dataLength` bytes.
std::string VocStart(std::uint32_t sampleRate, std::uint8_t channelCount, std::uint16_t codec,
                     std::uint8_t bitsPerSample, std::uint32_t dataLength) {
  return VocFileHeader() +
         VocBlockWithLength(9, dataLength + 12,
                            VocNewSoundFields(sampleRate, bitsPerSample, channelCount, codec));
}

// 4-bit ADPCM in stereo at 8,000 Hz per channel, then bytes after the data.
const std::string kQobSamples = Pattern(60, 4);
const std::string kQob = QobHeaderBytes(0x74, 1, 16000, 1, 60) + kQobSamples + "tail";
const std::string kQobVocStart = VocStart(8000, 2, 1, 4, 60);
const std::string kQobVoc = kQobVocStart + kQobSamples + kVocTerminator;

TEST(TruncationSweepTest, EveryPrefixOfAQobFile) {
  SweepPrefixes(kMobrane, kQob, [](std::size_t length) {
    if (length < 47) {
      return Expected{100, "", std::nullopt};
    }
    if (length < 47 + kQobSamples.size()) {
      return Expected{100, "", kQobVocStart};  // the one chunk comes up short: no dot
    }
    return Expected{0, ".", kQobVoc};
  });
}

struct QobCorruption {
  const char* Name;
  std::size_t Offset;
  std::uint8_t Value;
  Expected Outcome;
};

const QobCorruption kQobCorruptions[] = {
    {"SignatureIsNotChecked", 0, 'q', {0, ".", kQobVoc}},
    {"VersionIsNotChecked", 3, 0x09, {0, ".", kQobVoc}},
    {"ChannelsIsNotRead", 9, 2, {0, ".", kQobVoc}},
    {"StereoZeroIsMonoAtTheFullRate",
     6,
     0,
     {0, ".", VocStart(16000, 1, 1, 4, 60) + kQobSamples + kVocTerminator}},
    {"PlayCommandOfAnotherCoding",
     5,
     0x76,
     {0, ".", VocStart(8000, 2, 2, 3, 60) + kQobSamples + kVocTerminator}},
    {"PlayCommandOutsideTheTable",
     5,
     0x70,
     {1, "Unknown sound coding in QOB file (play command 112).\r\n", std::nullopt}},
    {"DataLengthShorter",
     11,
     0x1C,
     {0, ".", VocStart(8000, 2, 1, 4, 28) + kQobSamples.substr(0, 28) + kVocTerminator}},
    {"DataLengthBeyondTheFile", 11, 0xBC, {100, "", VocStart(8000, 2, 1, 4, 188)}},
    {"DataLengthWithItsTopBit",
     14,
     0x80,
     {1, "QOB file has an invalid data length.\r\n", std::nullopt}},
};

TEST(CorruptionSweepTest, QobFilesWithOneByteChanged) {
  std::vector<PipedRun> runs;
  for (const QobCorruption& corruption : kQobCorruptions) {
    runs.push_back({&kMobrane, WithByte(kQob, corruption.Offset, corruption.Value), std::nullopt});
    runs.push_back({&kMobrane, runs.back().Source, kPrevious});
  }
  const std::vector<PipedResult> results = RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const QobCorruption& corruption = kQobCorruptions[i / 2];
    SCOPED_TRACE(testing::Message()
                 << corruption.Name << (runs[i].OldTarget ? ", over a target" : ""));
    ExpectOutcome(runs[i], results[i], corruption.Outcome);
  }
}

// ---------------------------------------------------------------------------------------------
// The source file is never changed, on any way out: in the real terminal, so that Ctrl-C is the
// interrupt key.

struct WayOut {
  std::string Name;
  const ConverterTexts* Texts;
  std::string Source;
  std::vector<Step> Steps;
  int ExitCode;
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.Name;
}

// Each run's folder holds the source "in", an older file "old", a hard link "link" to the source
// and a folder "folder".
std::vector<WayOut> WaysOut(const std::string& name, const ConverterTexts& t,
                            const std::string& converts, const std::string& refused,
                            const std::string& tooShort) {
  const Step source = {t.SourcePrompt, "in\r"};
  const auto target = [&](const std::string& typed) { return Step{t.TargetPrompt, typed + "\r"}; };
  const auto answer = [](const std::string& key) { return Step{kQuestion, key}; };
  return {
      {name + "Converts", &t, converts, {source, target("out")}, 0},
      {name + "ReplacesAnOlderTarget", &t, converts, {source, target("old"), answer("y")}, 0},
      {name + "Refuses", &t, refused, {source, target("out")}, 1},
      {name + "SourceEndsEarly", &t, tooShort, {source, target("out")}, 100},
      {name + "TargetCannotBeCreated", &t, converts, {source, target("folder")}, 5},
      {name + "DeclinesToOverwrite", &t, converts, {source, target("old"), answer("n")}, 0},
      {name + "BreakAtTheQuestion", &t, converts, {source, target("old"), answer(kInterrupt)}, 255},
      {name + "BreakAtTheTargetPrompt",
       &t,
       converts,
       {source, {t.TargetPrompt, "ol"}, {"ol", kInterrupt}},
       255},
      {name + "TargetIsTheSource", &t, converts, {source, target("in")}, 0},
      {name + "TargetIsAHardLinkToTheSource", &t, converts, {source, target("link")}, 0},
  };
}

std::vector<WayOut> AllWaysOut() {
  std::vector<WayOut> all;
  for (std::vector<WayOut> ways : {
           WaysOut("Tulsema", kTulsema, kWav, WavFile({2, 44100, 8}, Pattern(10, 5)),
                   kWav.substr(0, 31)),
           WaysOut("Kestrin", kKestrin, VocScript().Play().Bytes(),
                   VocFileHeader() + VocBlockWithLength(1, 1, std::string("\x83\x00", 2)) +
                       kVocTerminator,
                   VocFileHeader() + VocSoundData(131, 0, Pattern(10, 6))),
           WaysOut("Mobrane", kMobrane, kQob, WithByte(kQob, 5, 0x70), kQob.substr(0, 100)),
       }) {
    all.insert(all.end(), ways.begin(), ways.end());
  }
  return all;
}

class SourceKeptTest : public ConverterTest, public testing::WithParamInterface<WayOut> {
 protected:
  SourceKeptTest() : ConverterTest(*GetParam().Texts) {}
};

TEST_P(SourceKeptTest, SourceKeepsItsBytesAndModificationTime) {
  PutSource(Path("in"), GetParam().Source);
  std::filesystem::create_hard_link(Path("in"), Path("link"));
  Put("old", kPrevious);
  std::filesystem::create_directory(Path("folder"));
  const FileState before = StateOf(Path("in"));

  const Outcome outcome = Converse(GetParam().Steps);
  EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode) << outcome.Screen;
  EXPECT_EQ(SourceChange(before, Path("in")), "");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, SourceKeptTest, testing::ValuesIn(AllWaysOut()),
                         [](const testing::TestParamInfo<WayOut>& row) { return row.param.Name; });

// ---------------------------------------------------------------------------------------------
// Failed system calls, one at a time. Each program converts a small source over an existing
// target, answering N and, in another sweep, y; then it does so again and again with one call
// failing: the first call of a kind, then the second, up to the last call of that kind a clean
// run makes, each with EIO, and each again with EINTR or, for a read or a write, a short count.
// Without a terminal and on a pseudo-terminal. Whatever fails, no target changes without consent,
// no file is made under a name the input did not give in full, the source stays as it was, the
// terminal gets its settings back, no run hangs, and a run that ends with exit code 0 did what
// it was asked: it converted, was told N, or found the source missing.

struct FaultProgram {
  const char* Name;
  const ConverterTexts* Texts;
  std::string Source;
  std::string Converted;  // the target after a clean conversion
};

struct FaultScenario {
  FaultProgram Program;
  bool Terminal;
};

void PrintTo(const FaultScenario& scenario, std::ostream* os) {
  *os << scenario.Program.Name << (scenario.Terminal ? "OnATerminal" : "Piped");
}

struct FaultRun {
  const FaultScenario* Scenario;
  char Answer;        // typed at the overwrite question
  std::string Fault;  // FAULT_SHIM_FAIL, or empty for a clean run
};

struct FaultResult {
  int ExitCode = -1;
  std::string Output;
  std::optional<std::string> Target;
  std::string SourceChange;
  std::vector<std::string> OtherFiles;  // beside the source and the target
  bool SettingsRestored = true;
  faultcalls::Record Calls{};
  std::string Error;  // the session could not be run
};

// Waits until the program on the terminal takes keys one by one (raw mode), shows its source
// prompt (it has no raw mode), or has ended.
void WaitUntilAsked(TerminalSession& session, const std::string& prompt) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if ((session.TerminalSettings().c_lflag & ICANON) == 0) {
      return;
    }
    const auto before = std::chrono::steady_clock::now();
    if (session.WaitFor(prompt, std::chrono::milliseconds(50))) {
      return;
    }
    if (std::chrono::steady_clock::now() - before < std::chrono::milliseconds(40)) {
      return;  // the output has ended: the program is gone
    }
  }
}

// ASAN_OPTIONS as the test got them, and leave for the shim to come before the sanitizer's
// runtime in a sanitizer build (the setting is read by that runtime alone).
std::pair<std::string, std::string> SanitizerOptionsWithShim() {
  const char* const given = std::getenv("ASAN_OPTIONS");
  return {"ASAN_OPTIONS", std::string(given != nullptr ? given : "") + ":verify_asan_link_order=0"};
}

bool SameSettings(const termios& now, const termios& before) {
  return now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag &&
         now.c_oflag == before.c_oflag && now.c_cc[VMIN] == before.c_cc[VMIN] &&
         now.c_cc[VTIME] == before.c_cc[VTIME];
}

faultcalls::Record ReadRecord(const std::string& path) {
  faultcalls::Record record{};
  const std::string bytes = std::filesystem::exists(path) ? ReadFileBytes(path) : "";
  if (bytes.size() == sizeof record) {
    std::memcpy(&record, bytes.data(), sizeof record);
  }
  return record;
}

FaultResult RunWithFault(const FaultRun& run) {
  const FaultScenario& scenario = *run.Scenario;
  const ConverterTexts& texts = *scenario.Program.Texts;
  FaultResult result;
  try {
    TempDirectory dir;
    const std::filesystem::path folder = dir.Path() / "run";
    std::filesystem::create_directory(folder);
    PutSource(folder / kSourceName, scenario.Program.Source);
    const FileState before = StateOf(folder / kSourceName);
    WriteFileBytes(folder / kTargetName, kPrevious);
    SessionOptions options;
    options.program = texts.Program;
    options.workingDirectory = folder.string();
    options.controllingTerminal = scenario.Terminal;
    options.environment = {{"LD_PRELOAD", FAULT_SHIM_PATH},
                           {"FAULT_SHIM_CALLS", dir / "calls"},
                           SanitizerOptionsWithShim()};
    if (!run.Fault.empty()) {
      options.environment.emplace_back("FAULT_SHIM_FAIL", run.Fault);
    }
    TerminalSession session(options);
    const std::string lineEnd = scenario.Terminal ? "\r" : "\n";
    const std::string typed =
        kSourceName + lineEnd + kTargetName + lineEnd + std::string(1, run.Answer);
    if (scenario.Terminal) {
      WaitUntilAsked(session, texts.SourcePrompt);
      session.Type(typed);
    } else {
      session.Type(typed);
      session.CloseInput();
    }
    result.ExitCode = session.WaitExit();
    result.Output = session.Output();
    if (scenario.Terminal) {
      result.SettingsRestored = SameSettings(session.TerminalSettings(), session.InitialSettings());
    }
    if (std::filesystem::exists(folder / kTargetName)) {
      result.Target = ReadFileBytes(folder / kTargetName);
    }
    result.SourceChange = SourceChange(before, folder / kSourceName);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      if (name != kSourceName && name != kTargetName) {
        result.OtherFiles.push_back(name);
      }
    }
    result.Calls = ReadRecord(dir / "calls");
  } catch (const std::exception& error) {
    result.Error = error.what();
  }
  return result;
}

// What is wrong with the outcome of `run`; empty when nothing is.
std::string WhatWentWrong(const FaultRun& run, const FaultResult& got) {
  const FaultProgram& program = run.Scenario->Program;
  std::string wrong;
  const auto note = [&wrong](const std::string& what) { wrong += what + "; "; };
  if (!got.Error.empty()) {
    note("the session failed: " + got.Error);
    return wrong;
  }
  if (got.ExitCode < 0) {
    note("the program hung");
  }
  if (!got.SourceChange.empty()) {
    note(got.SourceChange);
  }
  for (const std::string& name : got.OtherFiles) {
    note("a file was made under \"" + name + "\"");
  }
  if (got.Output.find(program.Converted.substr(program.Converted.size() - 12)) !=
      std::string::npos) {
    note("the sound data went to standard output");
  }
  // A terminal that refuses to take the settings back is left as it is: nothing can give them.
  const bool giveBackRefused = std::string(got.Calls.FailedCall) == "tcsetattr ICANON" &&
                               run.Fault.find(":eio") != std::string::npos;
  if (!got.SettingsRestored && !giveBackRefused) {
    note("the terminal did not get its settings back");
  }
  const bool kept = got.Target == kPrevious;
  const bool converted = got.Target == program.Converted;
  if (run.Answer == 'n' && !kept) {
    note("the target was changed although the answer was N");
  }
  if (got.ExitCode == 0 && !converted &&
      !(kept && (run.Answer == 'n' || got.Output.find(kMissing) != std::string::npos))) {
    note("exit code 0 with a target that is neither converted nor kept as told");
  }
  return wrong;
}

class FaultSweepTest : public testing::TestWithParam<FaultScenario> {};

TEST_P(FaultSweepTest, NothingIsLostWhicheverCallFails) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  if (testsupport::kUnderEmulator) {
    GTEST_SKIP() << "under the emulator: its start-up makes the sweep's thousands of runs take "
                    "too long, and its own calls are not the program's";
  }
  for (const char answer : {'n', 'y'}) {
    SCOPED_TRACE(testing::Message() << "answer " << answer);
    const FaultRun clean{&GetParam(), answer, ""};
    const FaultResult cleanResult = RunWithFault(clean);
    ASSERT_EQ(WhatWentWrong(clean, cleanResult), "");
    ASSERT_EQ(cleanResult.ExitCode, 0) << cleanResult.Output;
    ASSERT_TRUE(cleanResult.Target == (answer == 'y' ? GetParam().Program.Converted : kPrevious));
    std::vector<FaultRun> runs;
    for (int kind = 0; kind < faultcalls::kKindCount; ++kind) {
      const std::string name = faultcalls::kKindNames[kind];
      const bool transfer = kind == faultcalls::kRead || kind == faultcalls::kWrite;
      for (std::uint64_t n = 1; n <= cleanResult.Calls.Calls[kind]; ++n) {
        for (const char* how : {"eio", transfer ? "short" : "eintr"}) {
          runs.push_back({&GetParam(), answer, name + ":" + std::to_string(n) + ":" + how});
        }
      }
    }
    const std::vector<FaultResult> results = RunInParallel(runs, RunWithFault);
    std::size_t notMade = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(WhatWentWrong(runs[i], results[i]), "")
          << runs[i].Fault << " (" << results[i].Calls.FailedCall << " on \""
          << results[i].Calls.FailedOn << "\"), exit code " << results[i].ExitCode << ", output:\n"
          << testing::PrintToString(results[i].Output);
      EXPECT_LE(results[i].Calls.Failed, 1u) << runs[i].Fault;
      notMade += results[i].Calls.Failed == 0 ? 1u : 0u;
    }
    // On a terminal the waits for keys make a few calls more or fewer from run to run, so the
    // last calls of a kind are not made in every run; a sweep that failed no call would prove
    // nothing.
    EXPECT_LE(notMade * 10, runs.size())
        << notMade << " of " << runs.size() << " runs did not make their chosen call";
  }
}

// On a terminal the byte that poll found waiting may be gone when the program reads it (the shell
// in front took it): at the overwrite question such a read is no key and no end of the input.
// The question waits on and takes the key that comes next.
TEST(NothingWaitingTest, AReadThatFindsNothingAtTheQuestionIsNoKey) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  const FaultScenario scenario{
      {"Kestrin", &kKestrin,
       VocFileHeader() + VocSoundData(131, 0, Pattern(40, 7)) + kVocTerminator, ""},
      true};
  const FaultResult clean = RunWithFault({&scenario, 'n', ""});
  ASSERT_EQ(clean.ExitCode, 0) << clean.Output;
  // The last read of the run is the one that takes the answer.
  const std::string fault =
      "read:" + std::to_string(clean.Calls.Calls[faultcalls::kRead]) + ":eagain";
  const FaultResult got = RunWithFault({&scenario, 'n', fault});
  EXPECT_EQ(got.Calls.Failed, 1u);
  EXPECT_EQ(got.ExitCode, 0) << got.Output;
  EXPECT_THAT(got.Output, testing::EndsWith(kQuestion + "N\r\n"));
  EXPECT_TRUE(got.Target == kPrevious);
}

// True once the process stands stopped.
bool IsStopped(pid_t pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

// The same window with a stop in it: the byte is taken while the program stands stopped, and the
// continue in front comes before the read. The program must be looking again, not blocked in the
// read, so that it draws the question again at once, without waiting for another key.
TEST(NothingWaitingTest, AContinueInThatWindowDrawsTheQuestionAgainAtOnce) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  TempDirectory dir;
  const std::string source =
      VocFileHeader() + VocSoundData(131, 0, Pattern(40, 7)) + kVocTerminator;
  const FaultScenario scenario{{"Kestrin", &kKestrin, source, ""}, true};
  const FaultResult clean = RunWithFault({&scenario, 'n', ""});
  ASSERT_EQ(clean.ExitCode, 0) << clean.Output;
  WriteFileBytes(dir / kSourceName, source);
  WriteFileBytes(dir / kTargetName, kPrevious);
  SessionOptions options;
  options.program = kKestrin.Program;
  options.workingDirectory = dir.Path().string();
  options.environment = {
      {"LD_PRELOAD", FAULT_SHIM_PATH},
      SanitizerOptionsWithShim(),
      {"FAULT_SHIM_FAIL",
       "read:" + std::to_string(clean.Calls.Calls[faultcalls::kRead]) + ":taken"}};
  TerminalSession session(options);
  std::size_t seen = 0;
  for (const std::string& prompt : {kKestrin.SourcePrompt, kKestrin.TargetPrompt}) {
    ASSERT_TRUE(session.WaitFor(prompt, std::chrono::seconds(10), seen)) << session.Output();
    seen = session.Output().find(prompt, seen) + prompt.size();
    session.Type((prompt == kKestrin.SourcePrompt ? kSourceName : kTargetName) + "\r");
  }
  ASSERT_TRUE(session.WaitFor(kQuestion, std::chrono::seconds(10), seen)) << session.Output();
  seen = session.Output().find(kQuestion, seen) + kQuestion.size();
  session.Type("x");  // taken from under the program's read
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!IsStopped(session.Pid()) && std::chrono::steady_clock::now() < deadline) {
    session.WaitFor("\x01", std::chrono::milliseconds(10));  // reads the output meanwhile
  }
  ASSERT_TRUE(IsStopped(session.Pid()));
  session.Signal(SIGCONT);
  EXPECT_TRUE(session.WaitFor("\r\n" + kQuestion, std::chrono::seconds(10), seen))
      << testing::PrintToString(session.Output());
  session.Type("n");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_THAT(session.Output(), testing::EndsWith(kQuestion + "N\r\n"));
  EXPECT_EQ(ReadFileBytes(dir / kTargetName), kPrevious);
}

// Small sources that convert, and what each program makes of them.
const std::string kFaultSamples = Pattern(40, 7);

std::vector<FaultScenario> FaultScenarios() {
  const std::string wav = WavFile({1, 8000, 8}, kFaultSamples);
  const FaultProgram programs[] = {
      // Everything after the first 32 bytes is sample data.
      {"Tulsema", &kTulsema, wav,
       QobHeaderBytes(0x14, 0, 8000, 1, static_cast<std::uint32_t>(wav.size() - 32)) +
           wav.substr(32)},
      {"Kestrin", &kKestrin, VocFileHeader() + VocSoundData(131, 0, kFaultSamples) + kVocTerminator,
       QobHeaderBytes(0x14, 0, 8000, 1, 40) + kFaultSamples},
      {"Mobrane", &kMobrane, kQob, kQobVoc},
  };
  std::vector<FaultScenario> scenarios;
  for (const FaultProgram& program : programs) {
    scenarios.push_back({program, false});
    scenarios.push_back({program, true});
  }
  return scenarios;
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultSweepTest, testing::ValuesIn(FaultScenarios()),
                         [](const testing::TestParamInfo<FaultScenario>& row) {
                           return testing::PrintToString(row.param);
                         });

// ---------------------------------------------------------------------------------------------
// The system calls of a conversion: one read and one write per chunk of samples, and the
// console's output (the dot of kestrin and mobrane); no other call, such as a look at what kind
// of file is read or written, grows with the number of chunks. Counted for a source of a few
// chunks and for one of many more, piped and on a terminal.

struct ChunkedProgram {
  const char* Name;
  const ConverterTexts* Texts;
  std::function<std::string(const std::string& samples)> Source;
  std::uint64_t WritesPerChunk;  // the target's, and the console's dot
};

struct ChunkedCase {
  ChunkedProgram Program;
  bool Terminal;
};

void PrintTo(const ChunkedCase& c, std::ostream* os) {
  *os << c.Program.Name << (c.Terminal ? "OnATerminal" : "Piped");
}

class CallsPerChunkTest : public testing::TestWithParam<ChunkedCase> {};

TEST_P(CallsPerChunkTest, EachChunkCostsOneReadAndItsWrites) {
  if (testsupport::kStaticPrograms) {
    GTEST_SKIP() << testsupport::kNothingPreloaded;
  }
  constexpr std::uint64_t kFew = 3;
  constexpr std::uint64_t kMany = 23;
  faultcalls::Record calls[2]{};
  for (const std::uint64_t chunks : {kFew, kMany}) {
    const FaultScenario scenario{{GetParam().Program.Name, GetParam().Program.Texts,
                                  GetParam().Program.Source(Pattern(chunks * 65535, 3)), ""},
                                 GetParam().Terminal};
    const FaultResult result = RunWithFault({&scenario, 'y', ""});
    ASSERT_EQ(result.Error, "");
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    calls[chunks == kMany ? 1 : 0] = result.Calls;
  }
  // On a terminal the waits at the prompts make a call or two more or fewer from run to run (a
  // look at the front every 50 ms while the keys come, more of them on a loaded machine): fewer
  // than half a call a chunk, so that one call more a chunk still shows.
  constexpr std::uint64_t kMore = kMany - kFew;
  const std::uint64_t slack = GetParam().Terminal ? kMore / 2 : 0;
  for (int kind = 0; kind < faultcalls::kKindCount; ++kind) {
    const std::uint64_t perChunk = kind == faultcalls::kRead    ? 1
                                   : kind == faultcalls::kWrite ? GetParam().Program.WritesPerChunk
                                                                : 0;
    const std::uint64_t expected = calls[0].Calls[kind] + kMore * perChunk;
    EXPECT_LE(calls[1].Calls[kind], expected + slack)
        << faultcalls::kKindNames[kind] << " calls for " << kFew << " and " << kMany << " chunks";
    EXPECT_GE(calls[1].Calls[kind] + slack, expected)
        << faultcalls::kKindNames[kind] << " calls for " << kFew << " and " << kMany << " chunks";
  }
}

std::vector<ChunkedCase> ChunkedCases() {
  const ChunkedProgram programs[] = {
      {"Tulsema", &kTulsema,
       [](const std::string& samples) {
         return WavFile({1, 8000, 8}, samples);
       },
       1},
      {"Kestrin", &kKestrin,
       [](const std::string& samples) {
         return VocFileHeader() + VocSoundData(131, 0, samples) + kVocTerminator;
       },
       2},
      {"Mobrane", &kMobrane,
       [](const std::string& samples) {
         return QobHeaderBytes(0x14, 0, 8000, 1, static_cast<std::uint32_t>(samples.size())) +
                samples;
       },
       2},
  };
  std::vector<ChunkedCase> cases;
  for (const ChunkedProgram& program : programs) {
    cases.push_back({program, false});
    cases.push_back({program, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, CallsPerChunkTest, testing::ValuesIn(ChunkedCases()),
                         [](const testing::TestParamInfo<ChunkedCase>& row) {
                           return testing::PrintToString(row.param);
                         });

}  // namespace
