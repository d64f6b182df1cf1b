// UTF-8, the programs' text, and UTF-16, the text of the Windows calls.
#pragma once

#include <string>
#include <string_view>

// A byte that opens no valid sequence becomes U+FFFD, so such a name matches no file.
std::wstring WideFromUtf8(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The UTF-8 form of one code point.
std::string Utf8OfCodePoint(char32_t codePoint);
