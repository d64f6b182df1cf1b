#include "run_converter.h"

#include "program_arguments.h"
#include "sound_card.h"
#include "start_up.h"
#include "terminal_device.h"

void RunConverter(int argc, char** argv, const ConverterProgram& program) {
  OpenClosedStandardDescriptors();
  HandleProgramArguments(argc, argv, program.Name, program.Description);
  StartServices();
  StartConsole();
  SoundUnitInit();
  RunDialogue(program.Dialogue);
}
