#pragma once

#include <string>

void ConvertVocToQob(std::string sourceName, std::string targetName);
