#pragma once
// The file-manager verbs as Windows shell verb keys under HKEY_CLASSES_ROOT,
// each key holding only its default string value:
//
//   Directory\shell\ZelkSearch            "Zarvo文件搜索(&T)"
//   Directory\shell\ZelkSearch\command    "<program>" "%1"
//   Drive\shell\ZelkSearch                "Zarvo文件搜索(&T)"
//   Drive\shell\ZelkSearch\command        "<program>" "%1"
//   *\shell\OpenFilePath                  "打开所在文件夹(&O)"
//   *\shell\OpenFilePath\Command          explorer.exe /e, /select, "%1"
//
// The folder verb counts as present when the Directory key exists (the Drive
// key is not asked). Writes go through WriteRegString with a registry object
// of their own each, in the order above; removal deletes the Directory key,
// then the Drive key, each with its subkey. The registry objects come from the
// factory given (the system registry by default).

#include "ZelkRegistry.h"
#include "ZelkShellVerbs.h"

class TZelkRegistryShellVerbs final : public IZelkShellVerbs {
public:
  explicit TZelkRegistryShellVerbs(TZelkRegistryFactory Registry = CreateRegistry) : FRegistry(std::move(Registry)) {}

  bool FolderVerbRegistered() const override;
  bool LocateVerbRegistered() const override;
  bool AddFolderVerb(const QString& ProgramPath) override;
  bool AddLocateVerb() override;
  bool RemoveFolderVerb() override;
  bool RemoveLocateVerb() override;

  // The command line of the folder verb: the path in double quotes, a blank and
  // "%1" in double quotes.
  static QString FolderCommandLine(const QString& ProgramPath);

private:
  bool WriteDefault(const QString& Key, const QString& Value) const;
  bool DeleteKey(const QString& Key) const;
  bool KeyExists(const QString& Key) const;

  TZelkRegistryFactory FRegistry;
};
