#include "host_text.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

int HostCharacterColumns(std::string_view character) {
  if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) {
    for (const char byte : character) {
      const std::wint_t wide = std::btowc(static_cast<unsigned char>(byte));
      if (wide == WEOF || std::iswprint(wide) == 0) {
        return -1;
      }
    }
    return static_cast<int>(character.size());
  }
  std::mbstate_t state{};
  wchar_t wide = 0;
  if (std::mbrtowc(&wide, character.data(), character.size(), &state) != character.size()) {
    return -1;  // no sequence, one cut short, or more than one character
  }
  return ::wcwidth(wide);
}
