#pragma once
// Text conversions. Narrow strings of the program are in the locale's code page
// ("ANSI", normally UTF-8); wide strings are UTF-16. Conversions never throw:
// bytes that cannot be decoded become U+FFFD, characters that cannot be encoded
// become "?".

#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// The locale's character set as nl_langinfo(CODESET) names it ("UTF-8",
// "GB18030", "ISO-8859-1", "ANSI_X3.4-1968" for the C locale). Read on every
// call, so it follows setlocale.
std::string LocaleCodePage();
bool LocaleIsUtf8();

std::u16string AnsiToWide(std::string_view Text);
std::string WideToAnsi(std::u16string_view Text);

std::u16string Utf8ToWide(std::string_view Text);
std::string WideToUtf8(std::u16string_view Text);

// Converts Text between two code pages named as iconv names them. Answers
// nothing when a code page is unknown or Text cannot be represented exactly.
std::optional<std::string> ConvertCodePage(std::string_view Text, const std::string& FromCodePage,
                                           const std::string& ToCodePage);

}  // namespace zelk
