#pragma once
// UTF-8 and the wide strings of the Win32 API (wchar_t is UTF-16 on Windows).
// For the *_win.cpp files of this folder only.

#include <string>
#include <string_view>

#include "CodePage.h"

namespace zelk {

inline std::wstring ToWinWide(std::string_view Utf8) {
  const std::u16string Wide = Utf8ToWide(Utf8);
  return std::wstring(Wide.begin(), Wide.end());
}

inline std::string FromWinWide(std::wstring_view Wide) {
  return WideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Wide.data()), Wide.size()));
}

}  // namespace zelk
