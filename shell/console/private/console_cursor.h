// Where the console's output has left the cursor, for line input inside the console.
#pragma once

#include "screen_cursor.h"

// Where the console's output has left the cursor; line input takes its echo back from there.
ScreenCursor ConsoleCursor();
