/*
 * Windows answers to path questions, turning UTF-8 paths into wide ones and back around each
 * system call. The home folder comes from USERPROFILE or the profile folder, absolute paths from
 * GetFullPathNameW, and the existence and folder checks from file attributes.
 */
#include "PathNames.h"

#include <windows.h>
#include <shlobj.h>

#include "WinText.h"

namespace zelk {

std::string HomeFolder() {
  // With no buffer, the call answers the size including the terminator, so more than 1 means a
  // value that is not empty. A filled buffer answers the length without the terminator, which is
  // below Need.
  if (const DWORD Need = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0); Need > 1) {
    std::wstring Value(Need, L'\0');
    const DWORD Got = GetEnvironmentVariableW(L"USERPROFILE", Value.data(), Need);
    if (Got > 0 && Got < Need) return FromWinWide(std::wstring_view(Value.data(), Got));
  }
  PWSTR Profile = nullptr;
  std::string Result = "C:\\";
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &Profile))) Result = FromWinWide(Profile);
  CoTaskMemFree(Profile);
  return Result;
}

std::string AbsoluteFolderPath(std::string_view Path) {
  const std::wstring Wide = ToWinWide(Path.empty() ? std::string_view(".") : Path);
  std::wstring Full;
  // The first call answers the size needed. A later call that fits answers the length without the
  // terminator, or else the larger size to retry with. If the first call fails, the input is used
  // as given.
  DWORD Need = GetFullPathNameW(Wide.c_str(), 0, nullptr, nullptr);
  while (Need > 0) {
    Full.assign(Need, L'\0');
    const DWORD Got = GetFullPathNameW(Wide.c_str(), Need, Full.data(), nullptr);
    if (Got < Need) {
      Full.resize(Got);
      break;
    }
    Need = Got;  // the current folder changed in between
  }
  std::string Result = FromWinWide(Full.empty() ? Wide : Full);
  for (char& C : Result)
    if (C == '/') C = '\\';
  while (Result.size() > 1 && Result.back() == '\\') Result.pop_back();
  // Stripping turns "C:\" into "C:", which is put back as the root.
  if (Result.size() == 2 && Result[1] == ':') Result += '\\';  // "C:" is the root "C:\"
  if (Result.back() != '\\') Result += '\\';
  return Result;
}

bool PathExists(const std::string& Path) {
  // Without its final delimiter (a drive's root keeps it), so that a file is found.
  std::string Named = Path;
  while (Named.size() > 3 && (Named.back() == '\\' || Named.back() == '/')) Named.pop_back();
  return !Named.empty() && GetFileAttributesW(ToWinPath(Named).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsExistingFolder(const std::string& Path) {
  const DWORD Attributes = GetFileAttributesW(ToWinPath(Path).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zelk
