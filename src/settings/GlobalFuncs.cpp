/*
 * Holds the process-wide settings object and start-up folder, and runs the file-manager verbs
 * through a backend made fresh by a factory for each call. InitGlobalFuncs builds AppSettings with
 * its one module, DoneGlobalFuncs frees it, and GeneralSettings finds that module by name,
 * answering null while AppSettings is unset. Each verb routine runs one call on its backend and
 * turns a missing backend or any exception into false, so none of them ever throws.
 */
#include "GlobalFuncs.h"

#include "ZelkSettingsLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "ZelkRegistryShellVerbs.h"
#else
#include "ZelkXdgShellVerbs.h"
#endif

std::unique_ptr<TZelkAppSettings> AppSettings;
QString StartupFolder;

namespace {

// Runs Action on a backend made by Verbs; a factory that makes none answers
// as a failure.
template <typename TAction>
bool WithShellVerbs(const TShellVerbsFactory& Verbs, TAction Action) {
  // The factory is called once per routine, so the backend sees the environment as it is now; an
  // empty factory gives no backend and Action never runs.
  const std::unique_ptr<IZelkShellVerbs> Backend = Verbs ? Verbs() : nullptr;
  return Backend && Action(*Backend);
}

}  // namespace

std::unique_ptr<IZelkShellVerbs> PlatformShellVerbs() {
#ifdef Q_OS_WIN
  return std::make_unique<TZelkRegistryShellVerbs>();
#else
  return std::make_unique<TZelkXdgShellVerbs>();
#endif
}

TZelkAppModule* GeneralSettings() {
  return AppSettings ? AppSettings->FindModule(QString::fromLatin1(kGeneralModuleName)) : nullptr;
}

void InitGlobalFuncs(const QString& SettingsFile) {
  AppSettings = std::make_unique<TZelkAppSettings>();
  // An empty SettingsFile falls back to SettingsFileLocation(); the object is new, so the module
  // is always added.
  AppSettings->AddModule(QString::fromLatin1(kGeneralModuleName),
                         SettingsFile.isEmpty() ? SettingsFileLocation() : SettingsFile, skIniFile);
  StartupFolder.clear();
}

void DoneGlobalFuncs() {
  AppSettings.reset();
  StartupFolder.clear();
}

QString RunningExecutablePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  // Before the application object exists, ask the system.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool ExplorerMenuRegistered(const TShellVerbsFactory& Verbs) {
  // Catching everything keeps the promise that the verb routines never throw.
  try {
    return WithShellVerbs(Verbs, [](IZelkShellVerbs& V) { return V.FolderVerbRegistered(); });
  } catch (...) {
    return false;
  }
}

bool LocateItemRegistered(const TShellVerbsFactory& Verbs) {
  try {
    return WithShellVerbs(Verbs, [](IZelkShellVerbs& V) { return V.LocateVerbRegistered(); });
  } catch (...) {
    return false;
  }
}

bool RegisterExplorerMenu(bool Enable, const TShellVerbsFactory& Verbs) {
  try {
    return WithShellVerbs(Verbs, [Enable](IZelkShellVerbs& V) {
      // Enabling always writes the verb again with the path found now, so a moved executable gets
      // its verb pointed at the new place.
      return Enable ? V.AddFolderVerb(RunningExecutablePath()) : V.RemoveFolderVerb();
    });
  } catch (...) {
    return false;
  }
}

bool RegisterLocateItem(bool Enable, const TShellVerbsFactory& Verbs) {
  try {
    return WithShellVerbs(Verbs,
                          [Enable](IZelkShellVerbs& V) { return Enable ? V.AddLocateVerb() : V.RemoveLocateVerb(); });
  } catch (...) {
    return false;
  }
}
