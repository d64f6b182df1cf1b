// KESTRIN: VOC files into QOB files.
#include "convert_voc_to_qob.h"
#include "dialogue.h"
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

int main() {
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kKestrinDialogue);
}
