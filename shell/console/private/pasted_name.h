// What a paste at a name prompt puts in the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name in a paste shaped as terminals write a file dropped on them: one name followed by one
// space, the name either in single quotes (a quote inside written '\'') or with a backslash
// before each character a shell would take as special (a space, a quote, $, &, ...). Nothing for
// a paste of any other shape.
std::optional<std::string> DroppedFileName(std::string_view paste);

// The text a paste inserts at the cursor: the name of a dropped file, or else the paste as it
// came; either without its control codes (line ends included), which a name prompt never takes
// from a paste.
std::string PastedText(std::string_view paste);
