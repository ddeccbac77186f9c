#include "WindowTestEnv.h"

#include "search/CharTables.h"
#include "settings/GlobalFuncs.h"
#include "weblink/ZelkWebUtils.h"

#include <QDir>
#include <QFile>

#include <clocale>
#include <cstdlib>

namespace WindowTestEnv {

namespace {
std::unique_ptr<QTemporaryDir> GHome;
}

QString Home() { return GHome->path(); }

QString SettingsFile() { return Home() + QStringLiteral("/zelksearch.ini"); }

QStringList& OpenedUrls() {
  static QStringList Urls;
  return Urls;
}

void ResetSettings() {
  DoneGlobalFuncs();
  QFile::remove(SettingsFile());
  InitGlobalFuncs(SettingsFile());
}

int Run(QObject& Object, int Argc, char** Argv) {
  GHome = std::make_unique<QTemporaryDir>();
  const QByteArray HomePath = GHome->path().toLocal8Bit();
  ::setenv("HOME", HomePath.constData(), 1);
  for (const char* Name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QByteArray Path = HomePath + "/" + QByteArray(Name).toLower();
    QDir().mkpath(QString::fromLocal8Bit(Path));
    ::setenv(Name, Path.constData(), 1);
  }
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();

  QApplication App(Argc, Argv);
  SetUrlOpener([](const QUrl& Url) {
    OpenedUrls().append(Url.toString());
    return true;
  });
  InitGlobalFuncs(SettingsFile());
  const int Result = QTest::qExec(&Object, Argc, Argv);
  DoneGlobalFuncs();
  return Result;
}

}  // namespace WindowTestEnv
