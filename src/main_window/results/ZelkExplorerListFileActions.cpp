// The results list's item menu, the part that acts on the files themselves:
// 打开方式 (open with), 移到回收站 (move to trash) and 属性 (properties).

#include "ZelkExplorerListView.h"

#include "resultdata/ZelkNativePath.h"
#include "ZelkResultsModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// Opening more items than this at once is almost surely a slip of the hand.
constexpr int MaxItemsOpenedWith = 32;
// The file manager is asked about at most this many items.
constexpr int MaxItemsAskedAbout = 100;

// Answers the whole path when it holds no '/'.
QString NameOf(const QString& Path) { return Path.mid(Path.lastIndexOf(u'/') + 1); }

// The MIME type by the name alone (or "inode/directory"): reading content
// could block on a FIFO or a device.
QString MimeTypeOf(const QString& Path) {
  // Only a directory check is made here, and no file content is read.
  const QFileInfo Info(Path);
  if (Info.isDir()) return QStringLiteral("inode/directory");
  return QMimeDatabase().mimeTypeForFile(Path, QMimeDatabase::MatchExtension).name();
}

// open() shows the box without entering a nested event loop. The box deletes itself when closed,
// and its object name lets it be found by name.
QMessageBox* NonBlockingBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Name, const QString& Title,
                            const QString& Text) {
  auto* Box = new QMessageBox(Icon, Title, Text, QMessageBox::Ok, Parent);
  Box->setObjectName(Name);
  Box->setAttribute(Qt::WA_DeleteOnClose);
  Box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Box->open();
  return Box;
}

// ListType: the type the list shows for the item, so that the box and the
// list name it alike (the list knows types the MIME database calls unknown).
QString DetailsText(const QString& Path, const QString& ListType) {
  // The link branch comes first because QFileInfo::exists() follows links: a dangling link reports
  // false and would otherwise be shown as missing.
  const QFileInfo Info(Path);
  const QLocale Locale;
  QStringList Lines{QStringLiteral("名称: ") + ZelkVisibleText(NameOf(Path)),
                    QStringLiteral("位置: ") + ZelkVisibleText(Info.absolutePath())};
  if (Info.isSymLink()) {
    Lines.append(QStringLiteral("类型: ") +
                 (!ListType.isEmpty()  ? ListType
                  : Info.exists()      ? QStringLiteral("链接")
                                       : QStringLiteral("失效的快捷方式")));
    Lines.append(QStringLiteral("目标: ") + Info.symLinkTarget());
  } else if (!Info.exists()) {
    // An entry that is neither a link nor existing gets only its name, location and this line.
    Lines.append(QStringLiteral("找不到该项目"));
    return Lines.join(u'\n');
  } else {
    Lines.append(QStringLiteral("类型: ") +
                 (!ListType.isEmpty() ? ListType
                  : Info.isDir()      ? QStringLiteral("文件夹")
                                      : QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchExtension).comment()));
  }
  // Size, times, owner and permissions are added only when the entry, or a link's target, exists.
  if (Info.exists() && !Info.isDir())
    Lines.append(QStringLiteral("大小: %1 (%2 字节)").arg(Locale.formattedDataSize(Info.size())).arg(Info.size()));
  if (Info.exists()) {
    const QString Format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    Lines.append(QStringLiteral("修改时间: ") + Info.lastModified().toString(Format));
    Lines.append(QStringLiteral("访问时间: ") + Info.lastRead().toString(Format));
    Lines.append(QStringLiteral("所有者: %1 (%2)").arg(Info.owner(), Info.group()));
    const QFileDevice::Permissions P = Info.permissions();
    // Builds the familiar nine-letter form one group at a time: permissions 0754 print as
    // "rwxr-xr--".
    const auto Bits = [&](QFileDevice::Permission R, QFileDevice::Permission W, QFileDevice::Permission X) {
      return QString(P & R ? u'r' : u'-') + QString(P & W ? u'w' : u'-') + QString(P & X ? u'x' : u'-');
    };
    Lines.append(QStringLiteral("权限: ") +
                 Bits(QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner) +
                 Bits(QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup) +
                 Bits(QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther));
  }
  return Lines.join(u'\n');
}

}  // namespace

// The menu is rebuilt from scratch each time, and the apps come from the MIME type of the first
// selected path only. Each action's lambda holds its own copy of App. An empty result, or no
// selection, leaves one disabled placeholder entry.
void TZelkExplorerListView::FillOpenWithMenu() {
  FOpenWithMenu->clear();
  const QStringList Paths = SelectedPaths();
  QList<TZelkDesktopApp> Apps;
  if (!Paths.isEmpty() && FShell.AppsFor) Apps = FShell.AppsFor(MimeTypeOf(Paths.first()));
  for (const TZelkDesktopApp& App : Apps) {
    const QIcon Icon = QDir::isAbsolutePath(App.IconName) ? QIcon(App.IconName) : QIcon::fromTheme(App.IconName);
    QAction* Action = FOpenWithMenu->addAction(Icon, App.Name);
    Action->setToolTip(App.Exec);
    connect(Action, &QAction::triggered, this, [this, App] { OpenSelectedWith(App); });
  }
  if (Apps.isEmpty()) FOpenWithMenu->addAction(QStringLiteral("(没有关联的应用程序)"))->setEnabled(false);
}

// Only the first 32 selected paths are passed on; each command that fails to launch is listed as
// its space-joined words.
void TZelkExplorerListView::OpenSelectedWith(const TZelkDesktopApp& App) {
  if (!FShell.Launch) return;
  QStringList Failures;
  for (const QStringList& Command : ZelkOpenWithCommands(App, SelectedPaths().mid(0, MaxItemsOpenedWith)))
    if (!FShell.Launch(Command)) Failures.append(Command.join(u' '));
  if (!Failures.isEmpty())
    NonBlockingBox(this, QMessageBox::Warning, QStringLiteral("OpenFailedBox"), QStringLiteral("打开方式"),
                   QStringLiteral("无法启动 %1:\n").arg(App.Name) + Failures.join(u'\n'));
}

// Rows are dropped from the model only after the loop, so the row numbers used by PathAt() stay
// valid throughout. The selection text is reported again only when something was removed.
void TZelkExplorerListView::MoveSelectedToTrash() {
  if (!FShell.MoveToTrash) return;
  const QList<int> Rows = SelectedRows();
  QList<int> Moved;
  QStringList Failures;
  for (int Row : Rows) {
    const QString Path = FModel->PathAt(Row);
    if (FShell.MoveToTrash(Path))
      Moved.append(Row);
    else
      Failures.append(QStringLiteral("“%1”").arg(ZelkVisibleText(NameOf(Path))));
  }
  FModel->DropRows(Moved);
  if (!Moved.isEmpty()) ReportSelection();
  if (!Failures.isEmpty())
    NonBlockingBox(
        this, QMessageBox::Warning, QStringLiteral("TrashFailedBox"), QStringLiteral("移到回收站"),
        QStringLiteral("无法移到回收站 (没有权限, 已不存在, 或所在的文件系统没有回收站):\n") + Failures.join(u'\n'));
}

// ListType comes from the first selected row, which is also Paths.first(), since both follow the
// sorted selection.
void TZelkExplorerListView::ShowSelectedProperties() {
  const QStringList Paths = SelectedPaths().mid(0, MaxItemsAskedAbout);
  if (Paths.isEmpty()) return;
  // Taken now: the selection may have changed when the file manager declines.
  const QString ListType = FModel->data(FModel->index(SelectedRows().first(), rcType), Qt::DisplayRole).toString();
  if (!FShell.ShowProperties) {
    ShowPropertiesBox(Paths, ListType);
    return;
  }
  QList<QUrl> Files;
  for (const QString& Path : Paths) Files.append(ZelkFileUrl(Path));
  // QPointer lets the callback see whether this view is already destroyed; if so, no box is shown.
  QPointer<TZelkExplorerListView> Self(this);
  FShell.ShowProperties(Files, [Self, Paths, ListType] {
    if (Self) Self->ShowPropertiesBox(Paths, ListType);
  });
}

// Only the first path is described, and a note gives the count when more were selected.
void TZelkExplorerListView::ShowPropertiesBox(const QStringList& Paths, const QString& ListType) {
  QString Text = DetailsText(Paths.first(), ListType);
  if (Paths.size() > 1) Text += QStringLiteral("\n\n(共选定 %1 个项目, 这里显示第一个)").arg(Paths.size());
  NonBlockingBox(this, QMessageBox::Information, QStringLiteral("PropertiesBox"), QStringLiteral("属性"), Text);
}
