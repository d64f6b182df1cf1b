// The numbers of a control sequence the terminal sends or the console writes ("n;m").
#pragma once

#include <string_view>

// The first number of `parameters`, or 0 when there is none. It stops before a number can grow
// past five digits: no key and no screen position needs more.
int FirstParameter(std::string_view parameters);
