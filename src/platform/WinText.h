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

// A path for the wide file functions. An absolute path longer than the old
// limit gets the "\\?\" prefix ("\\?\UNC\" for a network path), which lifts
// it; such a path must already be normalised (AbsoluteFolderPath), since the
// prefix also turns off the translation of "/", "." and "..".
inline std::wstring ToWinPath(std::string_view Utf8Path) {
  std::wstring Path = ToWinWide(Utf8Path);
  constexpr size_t ShortLimit = 240;  // below MAX_PATH, with room for a name mask
  if (Path.size() < ShortLimit || Path.starts_with(L"\\\\?\\")) return Path;
  for (wchar_t& C : Path)
    if (C == L'/') C = L'\\';
  if (Path.size() >= 3 && Path[1] == L':' && Path[2] == L'\\') return L"\\\\?\\" + Path;
  if (Path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + Path.substr(2);
  return Path;
}

}  // namespace zelk
