// TULSEMA: WAV files into QOB files.
#include "convert_wav_to_qob.h"
#include "dialogue.h"
#include "program_arguments.h"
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

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  HandleProgramArguments(argc, argv, "tulsema", "a WAV file into a QOB file");
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(kTulsemaDialogue);
}
