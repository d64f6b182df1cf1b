// The console's modes as the user had them, for every way out of the program.
#pragma once

// Puts back the input and output modes saved when raw mode began; safe to call twice, and from
// the thread of a console control event.
void RestoreConsoleModes();
