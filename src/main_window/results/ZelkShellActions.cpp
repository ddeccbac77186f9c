// The desktop's side of the results list: opening files and showing them in
// the file manager.

#include "ZelkExplorerListView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QSet>
#include <QUrl>

namespace {

// More folder windows than this at once help nobody.
constexpr int MaxFoldersOpened = 16;

void OpenFolders(const QList<QUrl>& files)
{
    QSet<QUrl> opened;
    for (const QUrl& file : files) {
        // Cut from the URL itself, which keeps names that are not valid text.
        const QUrl folder = file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
        if (!opened.contains(folder) && opened.size() < MaxFoldersOpened) {
            opened.insert(folder);
            QDesktopServices::openUrl(folder);
        }
    }
}

// org.freedesktop.FileManager1.ShowItems, asynchronously; the folders are
// opened instead when no file manager takes the call.
void ShowItemsInFileManager(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenFolders(files);
        return;
    }
    QStringList uris;
    for (const QUrl& file : files)
        uris.append(QString::fromUtf8(file.toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [files](QDBusPendingCallWatcher* w) {
        if (w->isError())
            OpenFolders(files);
        w->deleteLater();
    });
}

} // namespace

TZelkShellActions TZelkShellActions::Desktop()
{
    TZelkShellActions actions;
    actions.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    actions.ShowItems = ShowItemsInFileManager;
    return actions;
}
