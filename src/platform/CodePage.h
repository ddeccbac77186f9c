#pragma once
// Text conversions. Narrow strings of the program are in the locale's code page
// ("ANSI", normally UTF-8); wide strings are UTF-16. Conversions never throw:
// bytes that cannot be decoded become U+FFFD, characters that cannot be encoded
// become "?".
//
// On Windows the program's narrow strings are always UTF-8, so that every name
// the file system holds can be written in them (the system's ANSI code page
// cannot); the ANSI code page (GetACP) is the legacy code page of text files
// without a byte-order mark instead. Code pages are named as iconv names them
// ("UTF-8", "GB18030", "CP936", "WINDOWS-1252"); on Windows those names map
// to the system's code page numbers.

#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// The locale's character set as nl_langinfo(CODESET) names it ("UTF-8",
// "GB18030", "ISO-8859-1", "ANSI_X3.4-1968" for the C locale). Read on every
// call, so it follows setlocale. Always "UTF-8" on Windows.
std::string LocaleCodePage();
bool LocaleIsUtf8();

// The code page that text files without a byte-order mark are also searched
// in, unless a setting names another: "GB18030" on POSIX, the system's ANSI
// code page on Windows ("CP936" under a simplified-Chinese locale).
std::string DefaultLegacyCodePage();

std::u16string AnsiToWide(std::string_view Text);
std::string WideToAnsi(std::u16string_view Text);

std::u16string Utf8ToWide(std::string_view Text);
std::string WideToUtf8(std::u16string_view Text);
// Appends the UTF-8 form of C; a surrogate or a value beyond U+10FFFF, which
// UTF-8 cannot hold, becomes U+FFFD.
void AppendUtf8(std::string& Out, char32_t C);

// Converts Text between two code pages named as iconv names them. Answers
// nothing when a code page is unknown or Text cannot be represented exactly.
std::optional<std::string> ConvertCodePage(std::string_view Text, const std::string& FromCodePage,
                                           const std::string& ToCodePage);

}  // namespace zelk
