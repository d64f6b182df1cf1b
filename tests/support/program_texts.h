// What the three converters show in their dialogue, written out once for every test that checks
// a screen: the two banner lines, the prompts for the two names, and the texts they share.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// The texts by which the three converters differ.
struct ProgramTexts {
  std::string BannerLine1;  // with its line end
  std::string SourcePrompt;
  std::string TargetPrompt;
};

inline const ProgramTexts kTulsemaTexts = {
    "           TULSEMA: WAV to QOB Sound File Converter\r\n",
    "Enter in WAV file to be converted: ",
    "Enter in QOB file to convert to: ",
};
inline const ProgramTexts kKestrinTexts = {
    "           KESTRIN: VOC to QOB Sound File Converter\r\n",
    "Enter in VOC file to be converted: ",
    "Enter in QOB file to convert to: ",
};
inline const ProgramTexts kMobraneTexts = {
    "           MOBRANE: QOB to VOC Sound File Converter\r\n",
    "Enter in QOB file to be converted: ",
    "Enter in VOC file to convert to: ",
};

inline const std::string kBannerLine2 =
    "                            QOB Sound Tools 1.0             \r\n";
inline const std::string kClear = "\x1b[H\x1b[2J";
inline const std::string kQuestion =
    "File exists! overwrite? ('N' for No, any other key kills it): ";
inline const std::string kMissing = "Source File Doesn't Exist!\r\n";

// kestrin's last block line and its summary. `mode` and `name` come with their line ends, or are
// empty where kestrin writes none: for a channel count other than one or two, and for a coding
// without a name.
inline const std::string kTerminatorLine = "Block Type 0 encountered, conversion complete...\r\n";
inline const std::string kSummaryRule = std::string(51, '*') + "\r\n";

inline std::string Summary(const std::string& mode, const std::string& name,
                           std::uint32_t frequency) {
  return "File conversion done...\r\n" + kSummaryRule + "Mode: " + mode + name +
         "Frequency:  " + std::to_string(frequency) + " Hz\r\n" + kSummaryRule;
}

}  // namespace testsupport
