// MOBRANE: QOB files into VOC files.
#include "convert_qob_to_voc.h"
#include "run_converter.h"

namespace {

constexpr ConverterProgram kMobrane = {
    "mobrane",
    "a QOB file into a VOC file (Creative Voice File)",
    {
        "           MOBRANE: QOB to VOC Sound File Converter",
        kBannerLine2,
        "Enter in QOB file to be converted: ",
        "Enter in VOC file to convert to: ",
        ConvertQobToVoc,
    },
};

}  // namespace

int main(int argc, char** argv) {
  RunConverter(argc, argv, kMobrane);
}
