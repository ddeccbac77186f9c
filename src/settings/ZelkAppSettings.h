#pragma once
// The settings store: a process-wide TZelkAppSettings holds named modules, and
// each TZelkAppModule wraps one backing store and offers typed reads and writes
// by section and key.
//
// Store kinds
//   skIniFile     an ini file on disk (TZelkIniFile): no cache, every write
//                 reaches the file at once and is atomic. The program's only
//                 module, "General", is of this kind (see GlobalFuncs.h).
//   skMemIniFile  an ini table in memory (TZelkMemIniFile) with the same rules;
//                 never loaded or saved.
//   skRegistry    a registry access object (ZelkRegistry.h; none on platforms
//                 without a registry). No operation uses it: reads give the
//                 caller's default, ReadSection leaves the list alone, writes are
//                 ignored. Any other kind value has no backing object and
//                 behaves the same.
//
// Errors: reads never throw. A write to an ini kind throws EIniFileException
// when it cannot be made (unwritable folder, full disk, a value with a line
// break...); the file then keeps its previous contents. The store itself
// catches nothing.
//
// Threads: UI thread only, no locking.

#include "SettingsKeys.h"
#include "ZelkIniFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class IZelkRegistry;

enum TZelkStoreKind : std::uint8_t { skRegistry = 0, skIniFile = 1, skMemIniFile = 2 };

class TZelkAppModule {
public:
  // Stores the name and the kind; no backing store until OpenStore.
  TZelkAppModule(const QString& Name, TZelkStoreKind Kind);
  ~TZelkAppModule();
  TZelkAppModule(const TZelkAppModule&) = delete;
  TZelkAppModule& operator=(const TZelkAppModule&) = delete;

  // Sets the kind and creates its backing object, freeing any earlier one.
  // skIniFile keeps FileName (the file need not exist, nothing is read yet);
  // skMemIniFile ignores FileName; skRegistry makes a registry object.
  void OpenStore(TZelkStoreKind Kind, const QString& FileName);

  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
  // Replaces Strings with the section's key names in file order (empty for an
  // absent section). A module without an ini object leaves Strings as it was.
  void ReadSection(const QString& Section, QStringList& Strings) const;

  // Throw EIniFileException when the ini object cannot make the write.
  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  void WriteBool(const QString& Section, const QString& Ident, bool Value);

  // A batch of writes on the ini object (TZelkCustomIniFile::BeginUpdate):
  // the writes between reach the file in one save at the outermost
  // EndUpdate, which throws EIniFileException when that save fails. A module
  // without an ini object ignores both. TZelkSettingsBatch pairs them.
  void BeginUpdate();
  void EndUpdate();

  // The same by a named key (SettingsKeys.h).
  QString ReadString(const TSettingsKey& Key, const QString& Default) const {
    return ReadString(Key.Section(), Key.Key(), Default);
  }
  int ReadInteger(const TSettingsKey& Key, int Default) const { return ReadInteger(Key.Section(), Key.Key(), Default); }
  bool ReadBool(const TSettingsKey& Key, bool Default) const { return ReadBool(Key.Section(), Key.Key(), Default); }
  void WriteString(const TSettingsKey& Key, const QString& Value) { WriteString(Key.Section(), Key.Key(), Value); }
  void WriteInteger(const TSettingsKey& Key, int Value) { WriteInteger(Key.Section(), Key.Key(), Value); }
  void WriteBool(const TSettingsKey& Key, bool Value) { WriteBool(Key.Section(), Key.Key(), Value); }

  const QString& Name() const { return FName; }
  // The ini file's full path; empty unless the kind is skIniFile.
  const QString& FileName() const { return FFileName; }
  TZelkStoreKind StoreKind() const { return FStoreKind; }

  // The backing objects; each is present only for its kind.
  TZelkIniFile* IniFile() const { return FIniFile.get(); }
  TZelkMemIniFile* MemIniFile() const { return FMemIniFile.get(); }
  IZelkRegistry* Registry() const { return FRegistry.get(); }

private:
  // The ini object that the reads and writes go to, or none.
  TZelkCustomIniFile* IniObject() const;

  QString FName;
  std::unique_ptr<TZelkIniFile> FIniFile;
  std::unique_ptr<TZelkMemIniFile> FMemIniFile;
  QString FFileName;
  std::unique_ptr<IZelkRegistry> FRegistry;
  TZelkStoreKind FStoreKind;
};

// Keeps a batch of writes open on Module for its lifetime. Save() ends it and
// throws when the file cannot be written. When the batch is left without
// Save() (a write threw), the destructor still saves what was written before,
// as unbatched writes would have, and swallows a failure of that save.
class TZelkSettingsBatch {
public:
  explicit TZelkSettingsBatch(TZelkAppModule& Module) : FModule(&Module) { FModule->BeginUpdate(); }
  ~TZelkSettingsBatch();
  TZelkSettingsBatch(const TZelkSettingsBatch&) = delete;
  TZelkSettingsBatch& operator=(const TZelkSettingsBatch&) = delete;

  void Save();

private:
  TZelkAppModule* FModule;  // null once saved
};

class TZelkAppSettings {
public:
  TZelkAppSettings() = default;
  // Frees the modules from the last to the first.
  ~TZelkAppSettings();
  TZelkAppSettings(const TZelkAppSettings&) = delete;
  TZelkAppSettings& operator=(const TZelkAppSettings&) = delete;

  // Appends a module named Name (compared case-sensitively) with its store
  // opened on FileName, unless one of that name exists already, which then
  // stays unchanged. Returns the number of modules afterwards.
  int AddModule(const QString& Name, const QString& FileName, TZelkStoreKind Kind);
  // The first module named exactly Name (case-sensitive), or nullptr.
  TZelkAppModule* FindModule(const QString& Name) const;

  int ModuleCount() const { return static_cast<int>(FModules.size()); }

private:
  std::vector<std::unique_ptr<TZelkAppModule>> FModules;  // insertion order
};
