// The desktop's side of the results list: opening files, showing them and
// their properties in the file manager, open-with, the trash.

#include "ZelkExplorerListView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QUrl>

namespace {

// More folder windows than this at once help nobody.
constexpr int MaxFoldersOpened = 16;

void OpenFolders(const QList<QUrl>& Files) {
  QSet<QUrl> Opened;
  for (const QUrl& File : Files) {
    // Cut from the URL itself, which keeps names that are not valid text.
    const QUrl Folder = File.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    if (!Opened.contains(Folder) && Opened.size() < MaxFoldersOpened) {
      Opened.insert(Folder);
      QDesktopServices::openUrl(Folder);
    }
  }
}

// A method of org.freedesktop.FileManager1 on Files, asynchronously;
// Unanswered runs when there is no session bus or no file manager takes the call.
void CallFileManager(const QString& Method, const QList<QUrl>& Files, std::function<void()> Unanswered) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) {
    if (Unanswered) Unanswered();
    return;
  }
  QStringList Uris;
  for (const QUrl& File : Files) Uris.append(QString::fromUtf8(File.toEncoded()));
  QDBusMessage Call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"), Method);
  Call << Uris << QString();
  auto* Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call, 5000));
  QObject::connect(Watcher, &QDBusPendingCallWatcher::finished,
                   [Unanswered = std::move(Unanswered)](QDBusPendingCallWatcher* W) {
                     if (W->isError() && Unanswered) Unanswered();
                     W->deleteLater();
                   });
}

// Shows Files selected in the file manager; the folders are opened instead
// when no file manager takes the call.
void ShowItemsInFileManager(const QList<QUrl>& Files) {
  if (Files.isEmpty()) return;
  CallFileManager(QStringLiteral("ShowItems"), Files, [Files] { OpenFolders(Files); });
}

// The file manager's properties of Files; Unanswered runs when it cannot show them.
void ShowPropertiesInFileManager(const QList<QUrl>& Files, std::function<void()> Unanswered) {
  CallFileManager(QStringLiteral("ShowItemProperties"), Files, std::move(Unanswered));
}

}  // namespace

TZelkShellActions TZelkShellActions::Desktop() {
  TZelkShellActions Actions;
  Actions.OpenUrl = [](const QUrl& Url) { return QDesktopServices::openUrl(Url); };
  Actions.ShowItems = ShowItemsInFileManager;
  Actions.AppsFor = [](const QString& MimeType) {
    return ZelkAppsForMimeType(MimeType, TZelkXdgFolders::FromEnvironment());
  };
  Actions.Launch = [](const QStringList& Command) {
    return !Command.isEmpty() && QProcess::startDetached(Command.first(), Command.mid(1));
  };
  Actions.MoveToTrash = [](const QString& Path) { return QFile::moveToTrash(Path); };
  Actions.ShowProperties = ShowPropertiesInFileManager;
  return Actions;
}
