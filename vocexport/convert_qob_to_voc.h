#pragma once

#include <string>

void ConvertQobToVoc(std::string sourceName, std::string targetName);
