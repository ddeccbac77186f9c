/*
 * Implements IZelkShellVerbs over accessors made by the factory. Each step works under
 * HKEY_CLASSES_ROOT with a fresh accessor handed to WriteRegString, DeleteRegKey or RegKeyExists.
 * When the factory gives nullptr, every step answers false: no verb reads as registered, and
 * adding fails.
 */
#include "ZelkRegistryShellVerbs.h"

#include "ZelkRegistryUtils.h"

namespace {

constexpr TZelkRootKey kRoot = TZelkRootKey::rkClassesRoot;
const QString kDirectoryVerb = QString::fromLatin1(kDirectoryVerbKey);
const QString kDriveVerb = QString::fromLatin1(kDriveVerbKey);
const QString kLocateVerb = QString::fromLatin1(kLocateVerbKey);
const QString kLocateCommand = QString::fromLatin1(kLocateVerbCommand);

}  // namespace

// A registry object of their own for each step, as the factory makes it.
bool TZelkRegistryShellVerbs::WriteDefault(const QString& Key, const QString& Value) const {
  const std::unique_ptr<IZelkRegistry> Registry = FRegistry();
  // The null check comes before the call, so a nullptr from the factory never makes WriteRegString
  // fall back to CreateRegistry.
  return Registry && WriteRegString(Registry.get(), kRoot, Key, QString(), Value, true);
}

bool TZelkRegistryShellVerbs::DeleteKey(const QString& Key) const {
  const std::unique_ptr<IZelkRegistry> Registry = FRegistry();
  return Registry && DeleteRegKey(Registry.get(), kRoot, Key);
}

bool TZelkRegistryShellVerbs::KeyExists(const QString& Key) const {
  const std::unique_ptr<IZelkRegistry> Registry = FRegistry();
  return Registry && RegKeyExists(Registry.get(), kRoot, Key);
}

QString TZelkRegistryShellVerbs::FolderCommandLine(const QString& ProgramPath) {
  // For example, C:\Zelk\z.exe gives "C:\Zelk\z.exe" "%1", with the path quoted so that blanks in
  // it survive.
  return u'"' + ProgramPath + u'"' + QString::fromLatin1(kFolderVerbArgument);
}

bool TZelkRegistryShellVerbs::FolderVerbRegistered() const { return KeyExists(kDirectoryVerb); }

bool TZelkRegistryShellVerbs::LocateVerbRegistered() const { return KeyExists(kLocateVerb); }

bool TZelkRegistryShellVerbs::AddFolderVerb(const QString& ProgramPath) {
  const QString Caption = QString::fromUtf16(kFolderVerbCaption);
  const QString Command = FolderCommandLine(ProgramPath);
  // Every step runs, whatever the one before gave.
  const bool DirectoryCaption = WriteDefault(kDirectoryVerb, Caption);
  const bool DirectoryCommand = WriteDefault(kDirectoryVerb + QString::fromLatin1(kFolderVerbCommandSubkey), Command);
  const bool DriveCaption = WriteDefault(kDriveVerb, Caption);
  const bool DriveCommand = WriteDefault(kDriveVerb + QString::fromLatin1(kFolderVerbCommandSubkey), Command);
  // Each result is held in its own constant, so a failed caption write still lets the command and
  // drive keys be written.
  return DirectoryCaption && DirectoryCommand && DriveCaption && DriveCommand;
}

bool TZelkRegistryShellVerbs::AddLocateVerb() {
  const bool Caption = WriteDefault(kLocateVerb, QString::fromUtf16(kLocateVerbCaption));
  const bool Command = WriteDefault(kLocateVerb + QString::fromLatin1(kLocateVerbCommandSubkey), kLocateCommand);
  return Caption && Command;
}

bool TZelkRegistryShellVerbs::RemoveFolderVerb() {
  DeleteKey(kDirectoryVerb);
  DeleteKey(kDriveVerb);
  // The answer comes from asking again, not from what DeleteKey returned, so keys that were
  // already missing count as removed.
  return !KeyExists(kDirectoryVerb) && !KeyExists(kDriveVerb);
}

bool TZelkRegistryShellVerbs::RemoveLocateVerb() {
  DeleteKey(kLocateVerb);
  return !KeyExists(kLocateVerb);
}
