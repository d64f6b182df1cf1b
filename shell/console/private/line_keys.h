// The keys of line input on a keyboard, as a shell's prompt has them:
//   Left, Right                  one character (a combining mark moves with its base)
//   Home, End, Ctrl-A, Ctrl-E    the start and the end of the line
//   Ctrl-Left, Ctrl-Right,       one word back, one word on (letters and digits; a character of
//   Alt-b, Alt-f                 a byte of 128 or more counts as a letter)
//   Backspace, Delete            the character before the cursor, the one at it
//   the kill character (Ctrl-U)  the line from its start to the cursor
//   Ctrl-K                       the line from the cursor to its end
//   the word-erase character     back over spaces and slashes, then to the space or slash before
//   (Ctrl-W)                     (music/old/tak, music/old/, music/)
//   Escape                       the whole line
//   Up, Down                     the recalled text in place of the line, and the line back
//   Tab, Shift+Tab               the file name before the cursor completed (line_completion.h)
//   Enter                        a line end after the line; the line is the result
// A character of 32 or more goes in at the cursor, unless it would make the line longer than
// 126 characters or its capacity in bytes: it is dropped then. Every other control code and
// extended key (F1-F12, PgUp, PgDn, Insert) changes nothing. The kill and word-erase
// characters are the terminal's (KillCharacters); one the user disabled is no key.
//
// A paste the terminal marks goes in at the cursor as if typed, without its control codes (a
// line end in it is no Enter); a dropped file's name comes out of its quoting (pasted_name.h).
//
// Continued after a stop or when the terminal's size changed, the prompt and the line are
// drawn again on a new line.
#pragma once

#include <string>
#include <string_view>

#include "line_editor.h"

// Edits the line of `editor` key by key until Enter, behind `prompt`; returns the line.
// `recalled` is what Up brings (nothing when empty).
std::string EditLine(LineEditor& editor, std::string_view prompt, std::string_view recalled);
