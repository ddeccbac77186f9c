#pragma once
// Process-wide pieces of the program: the settings object AppSettings with its
// module "General" on zelksearch.ini, StartupFolder, and the four routines of
// the file-manager verbs.
//
// Start-up and shut-down. main() creates a TGlobalFuncsScope right after the
// QApplication object (and after setting the application's and organisation's
// names, which name the per-user configuration folder), before the main window:
//
//     QApplication app(argc, argv);
//     TGlobalFuncsScope globals;                  // AppSettings + "General"
//     StartupFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
//     ...create and show the window, app.exec(), destroy the window...
//                                                 // ~TGlobalFuncsScope frees AppSettings
//
// InitGlobalFuncs()/DoneGlobalFuncs() are the same two steps for callers that
// cannot use a scope object. Tests pass a settings file of their own.
//
// Where zelksearch.ini lies: see SettingsFileLocation (ZelkSettingsLocation.h)
// — beside the executable when that folder is writable or already holds the
// file, otherwise in the per-user configuration folder.
//
// Using the settings (UI thread only):
//
//     TZelkAppModule* general = AppSettings->FindModule("General");
//     bool animate = general->ReadBool("General", "UseAnimateEffect", false);
//     general->WriteInteger("Window", "Left", 243);   // may throw EIniFileException
//
// Writes throw EIniFileException when the file cannot be written; the file then
// keeps its previous contents.

#include "ZelkAppSettings.h"
#include "ZelkShellVerbs.h"

#include <QString>

#include <functional>
#include <memory>

inline constexpr char kGeneralModuleName[] = "General";
inline constexpr char kSettingsFileName[] = "zelksearch.ini";

// The settings object; set between InitGlobalFuncs and DoneGlobalFuncs.
extern std::unique_ptr<TZelkAppSettings> AppSettings;
// The module "General" of AppSettings, the one settings file of the program;
// null outside InitGlobalFuncs/DoneGlobalFuncs. Its keys: SettingsKeys.h.
TZelkAppModule* GeneralSettings();
// The program's first command-line argument; filled by main().
extern QString StartupFolder;

// Creates AppSettings with its module "General" on SettingsFile (empty: the
// standard place, SettingsFileLocation()) and empties StartupFolder. A second
// call replaces the settings object.
void InitGlobalFuncs(const QString& SettingsFile = QString());
// Frees AppSettings and empties StartupFolder.
void DoneGlobalFuncs();

// InitGlobalFuncs in the constructor, DoneGlobalFuncs in the destructor.
class TGlobalFuncsScope {
public:
  explicit TGlobalFuncsScope(const QString& SettingsFile = QString()) { InitGlobalFuncs(SettingsFile); }
  ~TGlobalFuncsScope() { DoneGlobalFuncs(); }
  TGlobalFuncsScope(const TGlobalFuncsScope&) = delete;
  TGlobalFuncsScope& operator=(const TGlobalFuncsScope&) = delete;
};

// The full path of the running executable, as the process reports it now.
QString RunningExecutablePath();

// The file-manager verbs (ZelkShellVerbs.h). Each answers at once and never
// throws or shows anything; a step that fails does not stop the next. Each
// makes its backend with Verbs for the call.
//
// Makes a backend of the verbs.
using TShellVerbsFactory = std::function<std::unique_ptr<IZelkShellVerbs>()>;
// The platform's backend: TZelkXdgShellVerbs on the current $XDG_DATA_HOME
// (Linux) or TZelkRegistryShellVerbs (Windows), so that one made for each call
// sees the environment as it is then.
std::unique_ptr<IZelkShellVerbs> PlatformShellVerbs();
//
// Whether the folder verb is in place (the check box "集成到资源管理器(&E)").
bool ExplorerMenuRegistered(const TShellVerbsFactory& Verbs = PlatformShellVerbs);
// Whether the open-containing-folder verb is in place ("添加打开所在文件夹菜单项(&I)").
bool LocateItemRegistered(const TShellVerbsFactory& Verbs = PlatformShellVerbs);
// Enable: writes the folder verb again with the program's current path.
// Otherwise removes all of it. True when every step succeeded (callers may
// ignore it: failures are silent and the queries show the real state).
bool RegisterExplorerMenu(bool Enable, const TShellVerbsFactory& Verbs = PlatformShellVerbs);
bool RegisterLocateItem(bool Enable, const TShellVerbsFactory& Verbs = PlatformShellVerbs);
