// The results list's selection and what the user does with it: the
// selection text, the item and background menus, opening, showing in the file
// manager, copying and dragging out.

#include "ZelkExplorerListView.h"

#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkNativePath.h"
#include "ZelkResultsModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Opening more items than this at once is almost surely a slip of the hand.
constexpr int MaxItemsOpenedAtOnce = 32;
// The file manager is shown at most this many of the selected files.
constexpr int MaxItemsShownAtOnce = 1000;

// Paths as text a shell takes: see ZelkShellPath.
QStringList ShellPaths(const QStringList& Paths) {
  QStringList Texts;
  Texts.reserve(Paths.size());
  for (const QString& Path : Paths) Texts.append(ZelkShellPath(Path));
  return Texts;
}

}  // namespace

// --- Selection ---------------------------------------------------------------

QList<int> TZelkExplorerListView::SelectedRows() const {
  std::vector<int> Rows;
  for (const QItemSelectionRange& Range : FDetailsView->selectionModel()->selection())
    for (int Row = Range.top(); Row <= Range.bottom(); ++Row) Rows.push_back(Row);
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  return QList<int>(Rows.begin(), Rows.end());
}

QStringList TZelkExplorerListView::SelectedPaths() const {
  QStringList Paths;
  for (int Row : SelectedRows()) Paths.append(FModel->PathAt(Row));
  return Paths;
}

QStringList TZelkExplorerListView::SelectedFolders() const { return DistinctFolders(SelectedRows()); }

QStringList TZelkExplorerListView::DistinctFolders(const QList<int>& Rows) const {
  std::vector<bool> Seen(size_t(FModel->FolderCount()), false);
  QSet<QString> Folded;
  QStringList Folders;
  for (int Row : Rows) {
    const uint32_t Id = FModel->FolderIdAt(Row);
    if (Seen[Id]) continue;
    Seen[Id] = true;
    const QString& Folder = FModel->Folder(Id);
    const QString Key = Folder.toCaseFolded();
    if (!Folded.contains(Key)) {
      Folded.insert(Key);
      Folders.append(Folder);
    }
  }
  return Folders;
}

QString TZelkExplorerListView::SelectionText() const {
  const QList<int> Rows = SelectedRows();
  if (Rows.isEmpty()) return {};
  return QStringLiteral("选定 %1 个对象,在 %2 个文件夹").arg(Rows.size()).arg(DistinctFolders(Rows).size());
}

void TZelkExplorerListView::ReportSelection() { emit ItemSelectionsChanged(SelectionText()); }

// --- Menus and desktop -------------------------------------------------------

void TZelkExplorerListView::SetBackgroundMenu(QMenu* Menu) { FBackgroundMenu = Menu; }

QMenu* TZelkExplorerListView::ItemMenu() const { return FItemMenu; }

void TZelkExplorerListView::SetShellActions(TZelkShellActions Actions) { FShell = std::move(Actions); }

void TZelkExplorerListView::ShowContextMenu(QAbstractItemView* View, QContextMenuEvent* Event) {
  Event->accept();
  QPoint Pos = Event->pos();  // in the viewport, for a mouse request
  QModelIndex Index;
  if (Event->reason() == QContextMenuEvent::Mouse) {
    Index = View->indexAt(Pos);
  } else {
    // From the keyboard: the item menu belongs to the current item, when
    // it is selected; otherwise the background menu, in the middle.
    const QModelIndex Current = View->currentIndex();
    const QRect Shown = Current.isValid() ? View->visualRect(Current) & View->viewport()->rect() : QRect();
    if (!Shown.isEmpty() && View->selectionModel()->isSelected(Current)) {
      Index = Current;
      Pos = Shown.center();
    } else {
      Pos = View->viewport()->rect().center();
    }
  }
  const QPoint Global = View->viewport()->mapToGlobal(Pos);
  if (Index.isValid()) {
    QItemSelectionModel* Selection = View->selectionModel();
    if (!Selection->isSelected(Index))
      Selection->select(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Selection->setCurrentIndex(Index, QItemSelectionModel::NoUpdate);
    FItemMenu->popup(Global);
  } else if (FBackgroundMenu) {
    FBackgroundMenu->popup(Global);
  }
}

void TZelkExplorerListView::StartDragOut(Qt::DropActions Actions) {
  const QList<int> Rows = SelectedRows();
  if (Rows.isEmpty()) return;
  QModelIndexList Indexes;
  Indexes.reserve(Rows.size());
  for (int Row : Rows) Indexes.append(FModel->index(Row, rcName));
  QMimeData* Mime = FModel->mimeData(Indexes);
  if (!Mime) return;
  auto* Drag = new QDrag(this);
  Drag->setMimeData(Mime);
  const QModelIndex Current = CurrentView()->currentIndex();
  const QIcon Icon =
      FModel->data(Current.isValid() ? Current.siblingAtColumn(rcName) : Indexes.first(), Qt::DecorationRole)
          .value<QIcon>();
  if (!Icon.isNull()) Drag->setPixmap(Icon.pixmap(32, 32));
  Drag->exec(Actions, Qt::CopyAction);
}

void TZelkExplorerListView::OpenIndex(const QModelIndex& Index) {
  if (Index.isValid()) OpenPaths({FModel->PathAt(Index.row())});
}

void TZelkExplorerListView::OpenSelected() { OpenPaths(SelectedPaths().mid(0, MaxItemsOpenedAtOnce)); }

void TZelkExplorerListView::OpenPaths(const QStringList& Paths) {
  if (!FShell.OpenUrl) return;
  QStringList Failures;
  for (const QString& Path : Paths) {
    // A link to a folder opens as the folder: the opener follows links.
    // A dangling link or a vanished entry is told, not handed on to an
    // opener that would fail silently.
    const QByteArray Native = ZelkEncodePath(Path);
    const QString Name = Path.mid(Path.lastIndexOf(u'/') + 1);
    if (!ZelkPathReachable(Native))
      Failures.append(QStringLiteral("“%1”: %2")
                          .arg(Name, ReadZelkLinkTarget(Native).isEmpty() ? QStringLiteral("找不到该项目")
                                                                          : QStringLiteral("快捷方式的目标不存在")));
    else if (!FShell.OpenUrl(ZelkFileUrl(Path)))
      Failures.append(QStringLiteral("“%1”: 没有能打开它的程序").arg(Name));
  }
  if (Failures.isEmpty()) return;
  // Not modal: the search goes on, and tests and scripts can read it.
  auto* Box = new QMessageBox(QMessageBox::Warning, QStringLiteral("打开"),
                              QStringLiteral("无法打开:\n") + Failures.join(u'\n'), QMessageBox::Ok, this);
  Box->setObjectName(QStringLiteral("OpenFailedBox"));
  Box->setAttribute(Qt::WA_DeleteOnClose);
  Box->open();
}

void TZelkExplorerListView::ShowSelectedInFolder() {
  QList<QUrl> Files;
  const QList<int> Rows = SelectedRows();
  for (qsizetype I = 0; I < Rows.size() && I < MaxItemsShownAtOnce; ++I)
    Files.append(ZelkFileUrl(FModel->PathAt(Rows[I])));
  if (!Files.isEmpty() && FShell.ShowItems) FShell.ShowItems(Files);
}

void TZelkExplorerListView::CopySelectedPaths() {
  const QStringList Paths = ShellPaths(SelectedPaths());
  if (!Paths.isEmpty()) QApplication::clipboard()->setText(Paths.join(u'\n'));
}

void TZelkExplorerListView::CopySelectedFiles() {
  const QStringList Paths = SelectedPaths();
  if (Paths.isEmpty()) return;
  QList<QUrl> Urls;
  QByteArray GnomeFiles("copy");
  for (const QString& Path : Paths) {
    const QUrl Url = ZelkFileUrl(Path);
    Urls.append(Url);
    GnomeFiles += '\n' + Url.toEncoded();
  }
  auto* Mime = new QMimeData;
  Mime->setUrls(Urls);
  Mime->setData(QStringLiteral("x-special/gnome-copied-files"), GnomeFiles);
  Mime->setText(ShellPaths(Paths).join(u'\n'));
  QApplication::clipboard()->setMimeData(Mime);
}
