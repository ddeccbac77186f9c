/*
 * Implements the shell verbs with TWinRegistry directly under HKEY_CLASSES_ROOT, each helper
 * making its own registry object for one step. Captions are converted from their UTF-16 constants
 * to UTF-8. Adding runs every write and combines the results; removing deletes the keys and then
 * asks again whether they exist.
 */
#include "ZelkWinShellVerbs_win.h"

#include <windows.h>

#include "ZelkShellVerbKeys.h"
#include "platform/CodePage.h"
#include "platform/WinRegistry.h"

using zelk::TWinRegistry;
using zelk::TWinRootKey;

namespace {

constexpr TWinRootKey kRoot = TWinRootKey::rkClassesRoot;

// Opens (creating) Key and writes its default value; a registry object of its own.
bool WriteDefault(const std::string& Key, const std::string& Value) {
  TWinRegistry Registry;
  Registry.SetRootKey(kRoot);
  if (!Registry.OpenKey(Key, true)) return false;
  const bool Written = Registry.WriteString("", Value);
  Registry.CloseKey();
  return Written;
}

bool KeyExists(const std::string& Key) {
  TWinRegistry Registry;
  Registry.SetRootKey(kRoot);
  return Registry.KeyExists(Key);
}

void DeleteKey(const std::string& Key) {
  TWinRegistry Registry;
  Registry.SetRootKey(kRoot);
  Registry.DeleteKey(Key);
}

std::string Utf8(const char16_t* Text) { return zelk::WideToUtf8(Text); }

}  // namespace

std::string TZelkWinShellVerbs::FolderCommandLine(const std::string& ProgramPath) {
  return '"' + ProgramPath + '"' + kFolderVerbArgument;
}

std::string TZelkWinShellVerbs::RunningProgramPath() {
  std::wstring Path(MAX_PATH, L'\0');
  while (true) {
    const DWORD Got = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    // Zero means the call failed, and the caller gets an empty path.
    if (Got == 0) return {};
    // A count equal to the buffer size means the path was cut, so the buffer doubles (260, then
    // 520, and so on) and the call repeats.
    if (Got < Path.size()) {
      Path.resize(Got);
      break;
    }
    Path.resize(Path.size() * 2);  // cut short: a longer path
  }
  // Path has already been resized to Got, so no trailing NUL units are converted.
  return zelk::WideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Path.data()), Path.size()));
}

bool TZelkWinShellVerbs::FolderVerbRegistered() const { return KeyExists(kDirectoryVerbKey); }

bool TZelkWinShellVerbs::LocateVerbRegistered() const { return KeyExists(kLocateVerbKey); }

bool TZelkWinShellVerbs::AddFolderVerb(const std::string& ProgramPath) {
  const std::string Caption = Utf8(kFolderVerbCaption);
  const std::string Command = FolderCommandLine(ProgramPath);
  const std::string Directory = kDirectoryVerbKey;
  const std::string Drive = kDriveVerbKey;
  const bool DirectoryCaption = WriteDefault(Directory, Caption);
  const bool DirectoryCommand = WriteDefault(Directory + kFolderVerbCommandSubkey, Command);
  const bool DriveCaption = WriteDefault(Drive, Caption);
  const bool DriveCommand = WriteDefault(Drive + kFolderVerbCommandSubkey, Command);
  // Each write ran on its own line above, so one failure does not stop the later ones.
  return DirectoryCaption && DirectoryCommand && DriveCaption && DriveCommand;
}

bool TZelkWinShellVerbs::AddLocateVerb() {
  const std::string Locate = kLocateVerbKey;
  const bool Caption = WriteDefault(Locate, Utf8(kLocateVerbCaption));
  const bool Command = WriteDefault(Locate + kLocateVerbCommandSubkey, kLocateVerbCommand);
  return Caption && Command;
}

bool TZelkWinShellVerbs::RemoveFolderVerb() {
  DeleteKey(kDirectoryVerbKey);
  DeleteKey(kDriveVerbKey);
  // Existence is asked after both deletes, so keys that were missing from the start count as
  // removed.
  return !KeyExists(kDirectoryVerbKey) && !KeyExists(kDriveVerbKey);
}

bool TZelkWinShellVerbs::RemoveLocateVerb() {
  DeleteKey(kLocateVerbKey);
  return !KeyExists(kLocateVerbKey);
}
