/*
 * Settings modules, each over one store that OpenStore picks: an INI file, an in-memory INI or a
 * registry object. Every read, write and update call goes through IniObject, which answers the
 * file store, else the memory store; with neither, reads return their Default and writes do
 * nothing. TZelkSettingsBatch ends a module's update once, in Save or else in its destructor.
 * TZelkAppSettings owns the modules in the order they were added, one per name.
 */
#include "ZelkAppSettings.h"

#include "ZelkRegistry.h"

#include <utility>

TZelkAppModule::TZelkAppModule(const QString& Name, TZelkStoreKind Kind) : FName(Name), FStoreKind(Kind) {}

TZelkAppModule::~TZelkAppModule() = default;

// All three stores are dropped first, so at most one is open afterwards; FFileName stays empty
// unless the kind is skIniFile.
void TZelkAppModule::OpenStore(TZelkStoreKind Kind, const QString& FileName) {
  FIniFile.reset();
  FMemIniFile.reset();
  FRegistry.reset();
  FFileName.clear();
  FStoreKind = Kind;
  switch (Kind) {
    case skRegistry: FRegistry = CreateRegistry(); break;
    case skIniFile:
      FFileName = FileName;
      FIniFile = std::make_unique<TZelkIniFile>(FileName);
      break;
    case skMemIniFile: FMemIniFile = std::make_unique<TZelkMemIniFile>(); break;
  }
}

// FRegistry is not consulted here, so a module opened as skRegistry answers every read with its
// Default.
TZelkCustomIniFile* TZelkAppModule::IniObject() const {
  if (FIniFile) return FIniFile.get();
  return FMemIniFile.get();
}

QString TZelkAppModule::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
  const TZelkCustomIniFile* Ini = IniObject();
  return Ini ? Ini->ReadString(Section, Ident, Default) : Default;
}

int TZelkAppModule::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
  const TZelkCustomIniFile* Ini = IniObject();
  return Ini ? Ini->ReadInteger(Section, Ident, Default) : Default;
}

bool TZelkAppModule::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
  const TZelkCustomIniFile* Ini = IniObject();
  return Ini ? Ini->ReadBool(Section, Ident, Default) : Default;
}

void TZelkAppModule::ReadSection(const QString& Section, QStringList& Strings) const {
  if (const TZelkCustomIniFile* Ini = IniObject()) Ini->ReadSection(Section, Strings);
}

void TZelkAppModule::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  if (TZelkCustomIniFile* Ini = IniObject()) Ini->WriteString(Section, Ident, Value);
}

void TZelkAppModule::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  if (TZelkCustomIniFile* Ini = IniObject()) Ini->WriteInteger(Section, Ident, Value);
}

void TZelkAppModule::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  if (TZelkCustomIniFile* Ini = IniObject()) Ini->WriteBool(Section, Ident, Value);
}

void TZelkAppModule::BeginUpdate() {
  if (TZelkCustomIniFile* Ini = IniObject()) Ini->BeginUpdate();
}

void TZelkAppModule::EndUpdate() {
  if (TZelkCustomIniFile* Ini = IniObject()) Ini->EndUpdate();
}

// A batch already closed by Save has a null FModule and ends nothing twice; only std::exception is
// swallowed here.
TZelkSettingsBatch::~TZelkSettingsBatch() {
  if (!FModule) return;
  try {
    FModule->EndUpdate();
  } catch (const std::exception&) {
    // Left by an exception already on its way; this one would only hide it.
  }
}

void TZelkSettingsBatch::Save() {
  // FModule is cleared before EndUpdate runs, so the destructor skips it even when EndUpdate
  // throws here.
  TZelkAppModule* Module = std::exchange(FModule, nullptr);
  if (Module) Module->EndUpdate();
}

TZelkAppSettings::~TZelkAppSettings() {
  while (!FModules.empty()) FModules.pop_back();
}

// A name already present keeps its existing module: FileName and Kind are then ignored, and the
// count is returned either way.
int TZelkAppSettings::AddModule(const QString& Name, const QString& FileName, TZelkStoreKind Kind) {
  if (!FindModule(Name)) {
    auto Module = std::make_unique<TZelkAppModule>(Name, Kind);
    Module->OpenStore(Kind, FileName);
    FModules.push_back(std::move(Module));
  }
  return ModuleCount();
}

TZelkAppModule* TZelkAppSettings::FindModule(const QString& Name) const {
  // Names compare exactly, case included; the first module with the name is returned.
  for (const auto& Module : FModules)
    if (Module->Name() == Name) return Module.get();
  return nullptr;
}
