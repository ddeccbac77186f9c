#pragma once
// The two file-manager verbs of the program, behind one small interface:
//
//   folder verb  "Zarvo文件搜索(&T)" on every folder and mounted drive; starts
//                the program with that folder as its first argument.
//   locate verb  "打开所在文件夹(&O)" on every file; shows the file selected in
//                the file manager, without the program.
//
// Two backends implement it:
//   TZelkXdgShellVerbs       (ZelkXdgShellVerbs.h) files that the Linux file
//                            managers read under $XDG_DATA_HOME; the default on
//                            Linux.
//   TZelkRegistryShellVerbs  (ZelkRegistryShellVerbs.h) the shell verb keys under
//                            HKEY_CLASSES_ROOT, through IZelkRegistry; the default
//                            on Windows.
//
// All failures are silent: each operation answers Boolean and never throws.
// Adding is idempotent (the same entries again, with the program path given);
// removing is complete and also removes what is left when part is missing.

#include <QString>

#include "ZelkShellVerbKeys.h"

class IZelkShellVerbs {
public:
  virtual ~IZelkShellVerbs() = default;

  virtual bool FolderVerbRegistered() const = 0;
  virtual bool LocateVerbRegistered() const = 0;
  // Writes every entry of the verb, ProgramPath being the full path of the
  // program to start. True when every entry was written.
  virtual bool AddFolderVerb(const QString& ProgramPath) = 0;
  virtual bool AddLocateVerb() = 0;
  // Removes every entry of the verb; true when none is left.
  virtual bool RemoveFolderVerb() = 0;
  virtual bool RemoveLocateVerb() = 0;
};

// The caption without its access-key mark: "Zarvo文件搜索(&T)" gives
// "Zarvo文件搜索"; a "&" elsewhere is dropped, "&&" gives "&".
QString CaptionWithoutAccessKey(const QString& Caption);
