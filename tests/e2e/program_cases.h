// The rows of the end-to-end tests that hold for the three programs alike: each program with a
// small source of its kind and the endings of its two names.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "converter_session.h"
#include "sound_files.h"

struct ProgramCase {
  const char* Name;
  const ConverterTexts* Texts;
  std::string SourceEnding;
  std::string TargetEnding;
  std::string Source;
};

inline void PrintTo(const ProgramCase& program, std::ostream* out) {
  *out << program.Name;
}

// The three programs, each given by its texts; a source of ten ramp samples each.
inline std::vector<ProgramCase> ProgramCases(const ConverterTexts& kestrin,
                                             const ConverterTexts& mobrane,
                                             const ConverterTexts& tulsema) {
  return {
      {"Kestrin", &kestrin, "voc", "qob",
       VocFileHeader() + VocSoundData(131, 0, Ramp(10)) + kVocTerminator},
      {"Mobrane", &mobrane, "qob", "voc", QobHeaderBytes(0x14, 0, 8000, 1, 10) + Ramp(10)},
      {"Tulsema", &tulsema, "wav", "qob", WavFile({1, 8000, 8}, Ramp(10))},
  };
}

inline std::string ProgramCaseName(const testing::TestParamInfo<ProgramCase>& row) {
  return row.param.Name;
}
