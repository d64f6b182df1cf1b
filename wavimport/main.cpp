// TULSEMA: WAV files into QOB files.
#include "convert_wav_to_qob.h"
#include "run_converter.h"

namespace {

// The two prompts stand in the order of ConvertWavToQob's parameters, source before target; both
// parameters are strings, so a swap would still compile.
constexpr ConverterProgram kTulsema = {
    "tulsema",
    "a WAV file into a QOB file",
    {
        "           TULSEMA: WAV to QOB Sound File Converter",
        kBannerLine2,
        "Enter in WAV file to be converted: ",
        "Enter in QOB file to convert to: ",
        ConvertWavToQob,
    },
};

}  // namespace

int main(int argc, char** argv) {
  RunConverter(argc, argv, kTulsema);
}
