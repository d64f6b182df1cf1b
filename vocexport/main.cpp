// MOBRANE: QOB files into VOC files.
#include "convert_qob_to_voc.h"
#include "dialogue.h"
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

int main() {
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kMobraneDialogue);
}
