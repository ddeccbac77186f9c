#include "ZelkRegistryShellVerbs.h"

#include "ZelkRegistryUtils.h"

namespace {

constexpr TZelkRootKey kRoot = TZelkRootKey::rkClassesRoot;
const QString kDirectoryVerb = QString::fromLatin1(kDirectoryVerbKey);
const QString kDriveVerb = QString::fromLatin1(kDriveVerbKey);
const QString kLocateVerb = QString::fromLatin1(kLocateVerbKey);
const QString kLocateCommand = QString::fromLatin1(kLocateVerbCommand);

bool WriteDefault(const QString& Key, const QString& Value) {
  return WriteRegString(nullptr, kRoot, Key, QString(), Value, true);
}

}  // namespace

QString TZelkRegistryShellVerbs::FolderCommandLine(const QString& ProgramPath) {
  return u'"' + ProgramPath + u'"' + QString::fromLatin1(kFolderVerbArgument);
}

bool TZelkRegistryShellVerbs::FolderVerbRegistered() const { return RegKeyExists(kRoot, kDirectoryVerb); }

bool TZelkRegistryShellVerbs::LocateVerbRegistered() const { return RegKeyExists(kRoot, kLocateVerb); }

bool TZelkRegistryShellVerbs::AddFolderVerb(const QString& ProgramPath) {
  const QString Caption = QString::fromUtf16(kFolderVerbCaption);
  const QString Command = FolderCommandLine(ProgramPath);
  // Every step runs, whatever the one before gave.
  const bool DirectoryCaption = WriteDefault(kDirectoryVerb, Caption);
  const bool DirectoryCommand = WriteDefault(kDirectoryVerb + QString::fromLatin1(kFolderVerbCommandSubkey), Command);
  const bool DriveCaption = WriteDefault(kDriveVerb, Caption);
  const bool DriveCommand = WriteDefault(kDriveVerb + QString::fromLatin1(kFolderVerbCommandSubkey), Command);
  return DirectoryCaption && DirectoryCommand && DriveCaption && DriveCommand;
}

bool TZelkRegistryShellVerbs::AddLocateVerb() {
  const bool Caption = WriteDefault(kLocateVerb, QString::fromUtf16(kLocateVerbCaption));
  const bool Command = WriteDefault(kLocateVerb + QString::fromLatin1(kLocateVerbCommandSubkey), kLocateCommand);
  return Caption && Command;
}

bool TZelkRegistryShellVerbs::RemoveFolderVerb() {
  DeleteRegKey(nullptr, kRoot, kDirectoryVerb);
  DeleteRegKey(nullptr, kRoot, kDriveVerb);
  return !RegKeyExists(kRoot, kDirectoryVerb) && !RegKeyExists(kRoot, kDriveVerb);
}

bool TZelkRegistryShellVerbs::RemoveLocateVerb() {
  DeleteRegKey(nullptr, kRoot, kLocateVerb);
  return !RegKeyExists(kRoot, kLocateVerb);
}
