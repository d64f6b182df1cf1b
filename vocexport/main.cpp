// MOBRANE: QOB files into VOC files.
#include "convert_qob_to_voc.h"
#include "dialogue.h"
#include "program_arguments.h"
#include "services.h"
#include "sound_card.h"

namespace {

constexpr DialogueTexts kMobraneDialogue = {
    "           MOBRANE: QOB to VOC Sound File Converter",
    kBannerLine2,
    "Enter in QOB file to be converted: ",
    "Enter in VOC file to convert to: ",
    ConvertQobToVoc,
};

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  HandleProgramArguments(argc, argv, "mobrane", "a QOB file into a VOC file (Creative Voice File)");
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kMobraneDialogue);
}
