/*
 * Wraps the Win32 registry calls behind one object. RootHandle maps the root enum to a predefined
 * HKEY. OpenKey and OpenKeyReadOnly keep one open handle plus a flag for whether writing is
 * allowed. WriteString and ReadString act on that handle until CloseKey, which the destructor,
 * SetRootKey and every open call first. KeyExists and DeleteKey take paths under the root and
 * leave the open key untouched. UTF-8 text crosses to the wide API through ToWinWide and
 * FromWinWide.
 */
#include "WinRegistry.h"

#include <windows.h>

#include "WinText.h"

namespace zelk {

void* TWinRegistry::RootHandle() const {
  switch (FRoot) {
    case TWinRootKey::rkClassesRoot: return HKEY_CLASSES_ROOT;
    case TWinRootKey::rkCurrentUser: return HKEY_CURRENT_USER;
    case TWinRootKey::rkLocalMachine: return HKEY_LOCAL_MACHINE;
    case TWinRootKey::rkUsers: return HKEY_USERS;
    case TWinRootKey::rkCurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  // Reached only for a value outside the enumerators.
  return HKEY_CURRENT_USER;
}

void TWinRegistry::SetRootKey(TWinRootKey Root) {
  CloseKey();
  FRoot = Root;
}

bool TWinRegistry::OpenKey(std::string_view Key, bool CanCreate) {
  // Closing first means a failed open leaves no key open, not the previous one.
  CloseKey();
  const std::wstring Path = ToWinWide(Key);
  HKEY Opened = nullptr;
  LSTATUS Status;
  if (CanCreate) {
    // RegCreateKeyExW makes every missing key of the path.
    Status = RegCreateKeyExW(static_cast<HKEY>(RootHandle()), Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &Opened, nullptr);
  } else {
    Status = RegOpenKeyExW(static_cast<HKEY>(RootHandle()), Path.c_str(), 0, KEY_READ | KEY_WRITE, &Opened);
  }
  if (Status != ERROR_SUCCESS) return false;
  FOpenKey = Opened;
  // Both branches request KEY_READ | KEY_WRITE, so a key opened here accepts writes.
  FWritable = true;
  return true;
}

bool TWinRegistry::OpenKeyReadOnly(std::string_view Key) {
  CloseKey();
  HKEY Opened = nullptr;
  if (RegOpenKeyExW(static_cast<HKEY>(RootHandle()), ToWinWide(Key).c_str(), 0, KEY_READ, &Opened) != ERROR_SUCCESS)
    return false;
  FOpenKey = Opened;
  FWritable = false;
  return true;
}

bool TWinRegistry::WriteString(std::string_view Name, std::string_view Value) {
  if (!FOpenKey || !FWritable) return false;
  const std::wstring WideName = ToWinWide(Name);
  const std::wstring WideValue = ToWinWide(Value);
  // The byte count includes the terminating null: "ab" gives (2 + 1) * 2 = 6 bytes.
  const DWORD Bytes = static_cast<DWORD>((WideValue.size() + 1) * sizeof(wchar_t));
  // A null value name addresses the key's default value.
  return RegSetValueExW(static_cast<HKEY>(FOpenKey), WideName.empty() ? nullptr : WideName.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(WideValue.c_str()), Bytes) == ERROR_SUCCESS;
}

std::optional<std::string> TWinRegistry::ReadString(std::string_view Name) const {
  if (!FOpenKey) return std::nullopt;
  const std::wstring WideName = ToWinWide(Name);
  const wchar_t* ValueName = WideName.empty() ? nullptr : WideName.c_str();
  DWORD Bytes = 0;
  // The first call passes no buffer and only asks for the size in bytes, terminator included.
  if (RegGetValueW(static_cast<HKEY>(FOpenKey), nullptr, ValueName, RRF_RT_REG_SZ, nullptr, nullptr, &Bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // One extra character of room is added. A value that grew past this between the two calls makes
  // the second call fail, and nothing is returned.
  std::wstring Value(Bytes / sizeof(wchar_t) + 1, L'\0');
  Bytes = static_cast<DWORD>(Value.size() * sizeof(wchar_t));
  if (RegGetValueW(static_cast<HKEY>(FOpenKey), nullptr, ValueName, RRF_RT_REG_SZ, nullptr, Value.data(), &Bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // Cuts at the first null, dropping the terminator and any padding after it.
  Value.resize(wcsnlen(Value.c_str(), Value.size()));
  return FromWinWide(Value);
}

void TWinRegistry::CloseKey() {
  // Resets the handle and the writable flag, so later writes and reads refuse until a key is
  // reopened.
  if (FOpenKey) RegCloseKey(static_cast<HKEY>(FOpenKey));
  FOpenKey = nullptr;
  FWritable = false;
}

bool TWinRegistry::KeyExists(std::string_view Key) const {
  HKEY Opened = nullptr;
  if (RegOpenKeyExW(static_cast<HKEY>(RootHandle()), ToWinWide(Key).c_str(), 0, KEY_READ, &Opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(Opened);
  return true;
}

bool TWinRegistry::DeleteKey(std::string_view Key) {
  const std::wstring Path = ToWinWide(Key);
  // An empty path would make the tree deletion act on the root key itself.
  if (Path.empty()) return false;  // never the root itself
  // RegDeleteTreeW empties the key; RegDeleteKeyW then removes it.
  HKEY Root = static_cast<HKEY>(RootHandle());
  // RegDeleteTreeW removes the key's subkeys and values, and RegDeleteKeyW then removes the key
  // itself.
  if (RegDeleteTreeW(Root, Path.c_str()) != ERROR_SUCCESS) return false;
  const LSTATUS Status = RegDeleteKeyW(Root, Path.c_str());
  // A key that is already gone after the tree deletion still counts as deleted.
  return Status == ERROR_SUCCESS || Status == ERROR_FILE_NOT_FOUND;
}

}  // namespace zelk
