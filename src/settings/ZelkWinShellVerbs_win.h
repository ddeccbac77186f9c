#pragma once
// The file-manager verbs on Windows without Qt: the shell verb keys of
// ZelkShellVerbKeys.h under HKEY_CLASSES_ROOT, written, queried and removed
// through the Win32 registry (platform/WinRegistry.h). Text is UTF-8.
//
// The same rules as the Qt backend (ZelkRegistryShellVerbs.h): the folder verb
// counts as present when the Directory key exists; adding writes the four
// folder and drive keys (or the two locate keys) in order, each through a
// registry object of its own, and every step runs whatever the one before gave;
// removing deletes the Directory key, then the Drive key, each with its
// subkey. Failures are silent: each call answers Boolean and never throws.

#include <string>

class TZelkWinShellVerbs {
public:
  bool FolderVerbRegistered() const;
  bool LocateVerbRegistered() const;
  // True when every key was written.
  bool AddFolderVerb(const std::string& ProgramPath);
  bool AddLocateVerb();
  // True when none of the verb's keys is left.
  bool RemoveFolderVerb();
  bool RemoveLocateVerb();

  // The folder verb's command line: the path in double quotes, a blank and
  // "%1" in double quotes.
  static std::string FolderCommandLine(const std::string& ProgramPath);
  // The full path of the running executable, as the process reports it now.
  static std::string RunningProgramPath();
};
