#include "convert_qob_to_voc.h"

void ConvertQobToVoc(std::string, std::string) {}
