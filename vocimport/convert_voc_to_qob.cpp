#include "convert_voc_to_qob.h"

void ConvertVocToQob(std::string, std::string) {}
