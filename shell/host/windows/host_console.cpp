// The console on Windows. When the standard input is a console, the dialogue runs on the
// console itself (CONIN$ and CONOUT$, opened on their own, so that redirecting the standard
// output leaves the dialogue on the screen): keys come from ReadConsoleInputW, text goes out
// through WriteConsoleW, and the clear screen and the cursor moves and erase of line input are
// made with the console's calls. Otherwise the console reads the standard input and writes the
// standard output byte for byte, as it does on Linux without a terminal. Windows has no job
// control: a program is never stopped and continued, and kHostContinued never comes.
#include "host_console.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <string>
#include <utility>

#include "break_event.h"
#include "console_modes.h"
#include "console_sequences.h"
#include "key_events.h"
#include "wide_text.h"

namespace {

// How often a wait on a pipe, which cannot be waited on, looks for input or a break.
constexpr DWORD kPipePollMs = 10;

HANDLE input = nullptr;
HANDLE output = nullptr;
bool isConsole = false;
bool ownsHandles = false;

DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
volatile LONG modesSaved = 0;

KeyEventTranslator translator;
std::deque<unsigned char> typed;  // bytes of keys read and not yet handed out
bool resized = false;             // the screen buffer's size changed, not yet handed out
std::string unfinished;           // the start of a UTF-8 sequence the next write completes

// Input: no line editing and no echo by the console (the programs echo), no mouse events; the
// window's size changes come in, so that line input draws its line again for the new width;
// processed input stays on, so that Ctrl-C reaches the control handler as the break key, as the
// interrupt key raises SIGINT on Linux.
DWORD RawInputMode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                              ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

// Output: the wrap of an xterm at the right edge, where the cursor stays in the last column until
// the next character (DISABLE_NEWLINE_AUTO_RETURN, which needs virtual-terminal processing), as
// the console's model of the cursor follows it. The console's own control sequences are carried
// out with the console's calls (console_sequences.h), not left to that processing.
constexpr DWORD kTerminalOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

LONG WINAPI RestoreBeforeCrash(EXCEPTION_POINTERS*) {
  RestoreConsoleModes();
  return EXCEPTION_CONTINUE_SEARCH;
}

void RestoreBeforeAbort(int signalNumber) {
  RestoreConsoleModes();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

bool EnterRawMode() {
  if (!::GetConsoleMode(input, &savedInputMode) || !::GetConsoleMode(output, &savedOutputMode)) {
    return false;
  }
  ::InterlockedExchange(&modesSaved, 1);
  ::SetConsoleMode(input, RawInputMode(savedInputMode));
  if (!::SetConsoleMode(output, savedOutputMode | kTerminalOutput)) {
    // A console without virtual-terminal processing (before Windows 10) wraps as soon as a
    // character fills the last column, not at the next character as the console's model of the
    // cursor has it; the rest of the dialogue is the same there.
    ::SetConsoleMode(output, savedOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  }
  // Every way out gives the console its modes back: the ends of the program through
  // HostCloseConsole, a closed window through the control handler, a crash and an abort here.
  ::SetUnhandledExceptionFilter(RestoreBeforeCrash);
  std::signal(SIGABRT, RestoreBeforeAbort);
  return true;
}

HANDLE OpenConsoleSide(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void CloseOwnHandles() {
  if (ownsHandles) {
    ::CloseHandle(input);
    ::CloseHandle(output);
    ownsHandles = false;
  }
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

DWORD Remaining(int timeoutMs, ULONGLONG deadline) {
  if (timeoutMs < 0) {
    return INFINITE;
  }
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

int TakeTyped() {
  const int byte = typed.front();
  typed.pop_front();
  return byte;
}

// Reads the records waiting in the console's input and keeps the bytes of their keys.
bool ReadKeyEvents() {
  INPUT_RECORD records[16];
  DWORD count = 0;
  if (!::ReadConsoleInputW(input, records, 16, &count)) {
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
      continue;
    }
    if (records[i].EventType != KEY_EVENT) {
      continue;
    }
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    const std::string bytes = translator.BytesOf(
        KeyEvent{key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                 static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
    typed.insert(typed.end(), bytes.begin(), bytes.end());
  }
  return true;
}

int ConsoleByte(int timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  for (;;) {
    if (!typed.empty()) {
      return TakeTyped();
    }
    if (resized) {
      resized = false;
      return kHostResized;
    }
    HANDLE watched[2] = {input, static_cast<HANDLE>(BreakEvent())};
    const DWORD count = watched[1] != nullptr ? 2 : 1;
    const DWORD ready =
        ::WaitForMultipleObjects(count, watched, FALSE, Remaining(timeoutMs, deadline));
    if (ready == WAIT_TIMEOUT) {
      return kHostNoByte;
    }
    if (ready == WAIT_OBJECT_0 + 1) {
      return kHostWoken;
    }
    if (ready != WAIT_OBJECT_0) {
      return kHostWaitFailed;
    }
    if (!ReadKeyEvents()) {
      return kHostEndOfInput;
    }
  }
}

// One byte of the input. A read that finds nothing is the end of a file; a pipe whose writer
// has gone says so with ERROR_BROKEN_PIPE. Any other failure is no end but a failed read, which
// ends the console's input for good, whatever line was being read.
int ReadInputByte() {
  unsigned char byte = 0;
  DWORD got = 0;
  if (::ReadFile(input, &byte, 1, &got, nullptr)) {
    return got == 1 ? byte : kHostEndOfInput;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? kHostEndOfInput
                                                                 : kHostReadFailed;
}

// A pipe gives no signal when data arrives; it is looked at every few milliseconds until the
// timeout, and a break wakes the wait as on a console.
int PipeByte(int timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      break;  // a byte to read, or the writer has gone and the read tells the end
    }
    const DWORD left = Remaining(timeoutMs, deadline);
    if (left == 0) {
      return kHostNoByte;
    }
    const HANDLE wake = static_cast<HANDLE>(BreakEvent());
    const DWORD step = std::min(left, kPipePollMs);
    if (wake != nullptr ? ::WaitForSingleObject(wake, step) == WAIT_OBJECT_0
                        : (::Sleep(step), false)) {
      return kHostWoken;
    }
  }
  return ReadInputByte();
}

// A file, or anything else that cannot wait: each byte is there or the input has ended.
int FileByte() {
  return ReadInputByte();
}

void WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(output, bytes.data(), asked, &written, nullptr) || written == 0) {
      return;  // the output is gone; console output never fails
    }
    bytes.remove_prefix(written);
  }
}

// The length of the complete UTF-8 sequences at the start of `bytes`: a sequence cut off at the
// end waits for the next write.
std::size_t CompletePart(std::string_view bytes) {
  std::size_t start = bytes.size();
  for (int back = 0; back < 3 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[start - 1]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return start - 1 + length <= bytes.size() ? bytes.size() : start - 1;
    }
    --start;
  }
  return bytes.size();
}

void WriteTextToConsole(std::string_view bytes) {
  unfinished.append(bytes);
  const std::size_t complete = CompletePart(unfinished);
  std::wstring wide = WideFromUtf8(std::string_view(unfinished).substr(0, complete));
  unfinished.erase(0, complete);
  std::wstring_view left = wide;
  while (!left.empty()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(left.size(), 8192));
    if (!::WriteConsoleW(output, left.data(), asked, &written, nullptr) || written == 0) {
      return;
    }
    left.remove_prefix(written);
  }
}

// Text goes out as text; the console's control sequences are carried out.
void WriteToConsole(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t escape = bytes.find('\x1b');
    if (escape != 0) {
      WriteTextToConsole(bytes.substr(0, escape));
      if (escape == std::string_view::npos) {
        return;
      }
      bytes.remove_prefix(escape);
    }
    const std::size_t length = ConsoleSequenceLength(bytes);
    if (length == 0) {
      WriteTextToConsole(bytes.substr(0, 1));
      bytes.remove_prefix(1);
    } else {
      CarryOutConsoleSequence(output, bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
}

}  // namespace

void RestoreConsoleModes() {
  if (::InterlockedExchange(&modesSaved, 0) != 0) {
    ::SetConsoleMode(input, savedInputMode);
    ::SetConsoleMode(output, savedOutputMode);
  }
}

HostConsoleKind HostOpenConsole() {
  if (IsConsoleHandle(::GetStdHandle(STD_INPUT_HANDLE))) {
    input = OpenConsoleSide(L"CONIN$");
    output = OpenConsoleSide(L"CONOUT$");
    ownsHandles = true;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && EnterRawMode()) {
      isConsole = true;
      return HostConsoleKind::kTerminal;
    }
    if (input != INVALID_HANDLE_VALUE) {
      ::CloseHandle(input);
    }
    if (output != INVALID_HANDLE_VALUE) {
      ::CloseHandle(output);
    }
    ownsHandles = false;
  }
  input = ::GetStdHandle(STD_INPUT_HANDLE);
  output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  isConsole = false;
  return HostConsoleKind::kStreams;
}

// The console has no kill characters of its own: Ctrl-U and Ctrl-W, as on a Unix terminal.
HostKillCharacters HostConsoleKillCharacters() {
  if (!isConsole) {
    return {};
  }
  return HostKillCharacters{0x15, 0x17};
}

HostTabCompletion HostConsoleTabCompletion() {
  return HostTabCompletion::kCycling;
}

bool HostConsoleInputIsKeyboard() {
  return IsConsoleHandle(input);
}

int HostConsoleByte(int timeoutMs) {
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return kHostEndOfInput;
  }
  if (isConsole) {
    return ConsoleByte(timeoutMs);
  }
  if (::GetFileType(input) == FILE_TYPE_PIPE) {
    return PipeByte(timeoutMs);
  }
  return FileByte();
}

// The console's key events are read as they come: none is told apart as typed ahead.
bool HostLastByteTypedAhead() {
  return false;
}

void HostConsoleWrite(std::string_view bytes) {
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return;
  }
  if (isConsole) {
    WriteToConsole(bytes);
  } else {
    WriteBytes(bytes);
  }
}

void HostDiscardConsoleInput() {
  if (isConsole) {
    ::FlushConsoleInputBuffer(input);
    typed.clear();
  }
}

// The width of the screen buffer, where the console wraps; asked at every output, so that a
// window resized between two prompts wraps where it now does.
int HostConsoleColumns() {
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (isConsole && ::GetConsoleScreenBufferInfo(output, &information) && information.dwSize.X > 0) {
    return information.dwSize.X;
  }
  return 0;
}

int HostConsoleRows() {
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (isConsole && ::GetConsoleScreenBufferInfo(output, &information) &&
      information.srWindow.Bottom >= information.srWindow.Top) {
    return information.srWindow.Bottom - information.srWindow.Top + 1;
  }
  return 0;
}

void HostCloseConsole() {
  if (isConsole) {
    if (!unfinished.empty()) {  // a sequence cut off for good: shown as U+FFFD
      const std::wstring rest = WideFromUtf8(std::exchange(unfinished, {}));
      DWORD written = 0;
      ::WriteConsoleW(output, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr);
    }
    RestoreConsoleModes();
    isConsole = false;
  }
  CloseOwnHandles();
  input = nullptr;
  output = nullptr;
}
