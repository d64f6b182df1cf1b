#include "pasted_name.h"

namespace {

bool IsControlCode(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The characters a shell gives a meaning of its own, which a terminal writing a dropped file's
// name escapes with a backslash.
bool IsSpecialToShells(char c) {
  return std::string_view(" \t\"'`$&;|<>()*?[]!{}\\").find(c) != std::string_view::npos;
}

// 'name' with '\'' for each quote inside: quoted runs, and \' between them. `text` starts with
// a quote.
std::optional<std::string> SingleQuoted(std::string_view text) {
  std::string name;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\'') {
      const std::size_t close = text.find('\'', at + 1);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      name.append(text.substr(at + 1, close - at - 1));
      at = close + 1;
    } else if (text.substr(at, 2) == "\\'") {
      name.push_back('\'');
      at += 2;
    } else {
      return std::nullopt;
    }
  }
  return name;
}

// name with a backslash before each special character.
std::optional<std::string> BackslashEscaped(std::string_view text) {
  std::string name;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\') {
      if (at + 1 == text.size()) {
        return std::nullopt;
      }
      name.push_back(text[++at]);
    } else if (IsSpecialToShells(text[at]) || IsControlCode(text[at])) {
      return std::nullopt;
    } else {
      name.push_back(text[at]);
    }
  }
  return name;
}

std::string WithoutControlCodes(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (!IsControlCode(c)) {
      kept.push_back(c);
    }
  }
  return kept;
}

}  // namespace

std::optional<std::string> DroppedFileName(std::string_view paste) {
  if (paste.size() < 2 || paste.back() != ' ') {
    return std::nullopt;
  }
  const std::string_view shaped = paste.substr(0, paste.size() - 1);
  std::optional<std::string> name =
      shaped.front() == '\'' ? SingleQuoted(shaped) : BackslashEscaped(shaped);
  if (name && name->empty()) {
    return std::nullopt;
  }
  return name;
}

std::string PastedText(std::string_view paste) {
  const std::optional<std::string> name = DroppedFileName(paste);
  return WithoutControlCodes(name ? *name : paste);
}
