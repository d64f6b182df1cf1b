// TULSEMA: WAV files into QOB files.
#include "convert_wav_to_qob.h"
#include "dialogue.h"
#include "services.h"
#include "sound_card.h"

namespace {

constexpr DialogueTexts kTulsemaDialogue = {
    "           TULSEMA: WAV to QOB Sound File Converter",
    kBannerLine2,
    "Enter in WAV file to be converted: ",
    "Enter in QOB file to convert to: ",
    ConvertWavToQob,
};

}  // namespace

int main() {
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kTulsemaDialogue);
}
