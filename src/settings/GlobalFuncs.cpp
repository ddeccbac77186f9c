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

std::unique_ptr<IZelkShellVerbs>& InstalledVerbs() {
  static std::unique_ptr<IZelkShellVerbs> Verbs;
  return Verbs;
}

// Runs Action on the installed backend, or on a default one made now (so that
// it sees the environment as it is at the call).
template <typename TAction>
auto WithShellVerbs(TAction Action) {
  if (IZelkShellVerbs* Installed = InstalledVerbs().get()) return Action(*Installed);
#ifdef Q_OS_WIN
  TZelkRegistryShellVerbs Default;
#else
  TZelkXdgShellVerbs Default;
#endif
  return Action(Default);
}

}  // namespace

TZelkAppModule* GeneralSettings() {
  return AppSettings ? AppSettings->FindModule(QString::fromLatin1(kGeneralModuleName)) : nullptr;
}

void InitGlobalFuncs(const QString& SettingsFile) {
  AppSettings = std::make_unique<TZelkAppSettings>();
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

bool ExplorerMenuRegistered() {
  try {
    return WithShellVerbs([](IZelkShellVerbs& V) { return V.FolderVerbRegistered(); });
  } catch (...) {
    return false;
  }
}

bool LocateItemRegistered() {
  try {
    return WithShellVerbs([](IZelkShellVerbs& V) { return V.LocateVerbRegistered(); });
  } catch (...) {
    return false;
  }
}

bool RegisterExplorerMenu(bool Enable) {
  try {
    return WithShellVerbs([Enable](IZelkShellVerbs& V) {
      return Enable ? V.AddFolderVerb(RunningExecutablePath()) : V.RemoveFolderVerb();
    });
  } catch (...) {
    return false;
  }
}

bool RegisterLocateItem(bool Enable) {
  try {
    return WithShellVerbs([Enable](IZelkShellVerbs& V) { return Enable ? V.AddLocateVerb() : V.RemoveLocateVerb(); });
  } catch (...) {
    return false;
  }
}

void SetShellVerbs(std::unique_ptr<IZelkShellVerbs> Verbs) { InstalledVerbs() = std::move(Verbs); }
