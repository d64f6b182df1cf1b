// KESTRIN: VOC files into QOB files.
#include "convert_voc_to_qob.h"
#include "run_converter.h"

namespace {

constexpr ConverterProgram kKestrin = {
    "kestrin",
    "a VOC file (Creative Voice File) into a QOB file",
    {
        "           KESTRIN: VOC to QOB Sound File Converter",
        kBannerLine2,
        "Enter in VOC file to be converted: ",
        "Enter in QOB file to convert to: ",
        ConvertVocToQob,
    },
};

}  // namespace

int main(int argc, char** argv) {
  RunConverter(argc, argv, kKestrin);
}
