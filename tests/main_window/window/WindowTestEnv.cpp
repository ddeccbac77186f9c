/*
 * Builds the shared test environment. Run points HOME and four XDG variables into a fresh
 * temporary folder, sets the locale and character tables, creates the QApplication and the
 * settings store, then runs the QTest object. The home and store sit in file-scope globals, so
 * Home, SettingsFile, Settings and Services only work once Run has set them up.
 */
#include "WindowTestEnv.h"

#include "search/CharTables.h"
#include "settings/ZelkAppSettings.h"

#include <QDir>
#include <QFile>

#include <clocale>
#include <cstdlib>

namespace WindowTestEnv {

namespace {
std::unique_ptr<QTemporaryDir> GHome;
std::unique_ptr<TZelkAppSettings> GSettings;

void OpenSettings() {
  GSettings = std::make_unique<TZelkAppSettings>();
  GSettings->AddModule(QString::fromLatin1(kGeneralModuleName), SettingsFile(), skIniFile);
}
}  // namespace

QString Home() { return GHome->path(); }

QString SettingsFile() { return Home() + QStringLiteral("/zelksearch.ini"); }

TZelkAppModule* Settings() { return GSettings->FindModule(QString::fromLatin1(kGeneralModuleName)); }

// A function-local static, so the list exists on first use, and every opener built by Services
// appends to this same list.
QStringList& OpenedUrls() {
  static QStringList Urls;
  return Urls;
}

TWindowServices Services() {
  TWindowServices Services;
  Services.Settings = Settings();
  Services.UrlOpener = [](const QUrl& Url) {
    OpenedUrls().append(Url.toString());
    return true;
  };
  Services.ShellVerbs = PlatformShellVerbs;  // on the XDG folders under Home()
  return Services;
}

void ResetSettings() {
  // The store is released first and its file removed, so OpenSettings starts on no file at all.
  GSettings.reset();
  QFile::remove(SettingsFile());
  OpenSettings();
}

int Run(QObject& Object, int Argc, char** Argv) {
  GHome = std::make_unique<QTemporaryDir>();
  const QByteArray HomePath = GHome->path().toLocal8Bit();
  ::setenv("HOME", HomePath.constData(), 1);
  for (const char* Name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    // Each folder is named after its variable in lower case, e.g. XDG_CONFIG_HOME gives
    // HOME/xdg_config_home.
    const QByteArray Path = HomePath + "/" + QByteArray(Name).toLower();
    QDir().mkpath(QString::fromLocal8Bit(Path));
    ::setenv(Name, Path.constData(), 1);
  }
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();

  QApplication App(Argc, Argv);
  OpenSettings();
  const int Result = QTest::qExec(&Object, Argc, Argv);
  // Releases the store while App still exists, before it goes out of scope.
  GSettings.reset();
  return Result;
}

}  // namespace WindowTestEnv
