// KESTRIN: VOC files into QOB files.
#include "convert_voc_to_qob.h"
#include "dialogue.h"
#include "program_arguments.h"
#include "services.h"
#include "sound_card.h"

namespace {

constexpr DialogueTexts kKestrinDialogue = {
    "           KESTRIN: VOC to QOB Sound File Converter",
    kBannerLine2,
    "Enter in VOC file to be converted: ",
    "Enter in QOB file to convert to: ",
    ConvertVocToQob,
};

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  HandleProgramArguments(argc, argv, "kestrin", "a VOC file (Creative Voice File) into a QOB file");
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kKestrinDialogue);
}
