// The results list's selection and what the user does with it: the
// selection text, the item and background menus, opening, showing in the file
// manager, copying and dragging out.

#include "ZelkExplorerListView.h"

#include "ZelkFileDetails.h"
#include "ZelkNativePath.h"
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
QStringList ShellPaths(const QStringList& paths)
{
    QStringList texts;
    texts.reserve(paths.size());
    for (const QString& path : paths)
        texts.append(ZelkShellPath(path));
    return texts;
}

} // namespace

// --- Selection ---------------------------------------------------------------

QList<int> TZelkExplorerListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : FDetailsView->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<int>(rows.begin(), rows.end());
}

QStringList TZelkExplorerListView::SelectedPaths() const
{
    QStringList paths;
    for (int row : SelectedRows())
        paths.append(FModel->PathAt(row));
    return paths;
}

QStringList TZelkExplorerListView::SelectedFolders() const
{
    return DistinctFolders(SelectedRows());
}

QStringList TZelkExplorerListView::DistinctFolders(const QList<int>& rows) const
{
    std::vector<bool> seen(size_t(FModel->FolderCount()), false);
    QSet<QString> folded;
    QStringList folders;
    for (int row : rows) {
        const uint32_t id = FModel->FolderIdAt(row);
        if (seen[id])
            continue;
        seen[id] = true;
        const QString& folder = FModel->Folder(id);
        const QString key = folder.toCaseFolded();
        if (!folded.contains(key)) {
            folded.insert(key);
            folders.append(folder);
        }
    }
    return folders;
}

QString TZelkExplorerListView::SelectionText() const
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return {};
    return QStringLiteral("选定 %1 个对象,在 %2 个文件夹").arg(rows.size()).arg(DistinctFolders(rows).size());
}

void TZelkExplorerListView::ReportSelection()
{
    emit ItemSelectionsChanged(SelectionText());
}

// --- Menus and desktop -------------------------------------------------------

void TZelkExplorerListView::SetBackgroundMenu(QMenu* menu)
{
    FBackgroundMenu = menu;
}

QMenu* TZelkExplorerListView::ItemMenu() const
{
    return FItemMenu;
}

void TZelkExplorerListView::SetShellActions(TZelkShellActions actions)
{
    FShell = std::move(actions);
}

void TZelkExplorerListView::ShowContextMenu(QAbstractItemView* view, QContextMenuEvent* event)
{
    event->accept();
    QPoint pos = event->pos();  // in the viewport, for a mouse request
    QModelIndex index;
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = view->indexAt(pos);
    } else {
        // From the keyboard: the item menu belongs to the current item, when
        // it is selected; otherwise the background menu, in the middle.
        const QModelIndex current = view->currentIndex();
        const QRect shown = current.isValid() ? view->visualRect(current) & view->viewport()->rect() : QRect();
        if (!shown.isEmpty() && view->selectionModel()->isSelected(current)) {
            index = current;
            pos = shown.center();
        } else {
            pos = view->viewport()->rect().center();
        }
    }
    const QPoint global = view->viewport()->mapToGlobal(pos);
    if (index.isValid()) {
        QItemSelectionModel* selection = view->selectionModel();
        if (!selection->isSelected(index))
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        FItemMenu->popup(global);
    } else if (FBackgroundMenu) {
        FBackgroundMenu->popup(global);
    }
}

void TZelkExplorerListView::StartDragOut(Qt::DropActions actions)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QModelIndexList indexes;
    indexes.reserve(rows.size());
    for (int row : rows)
        indexes.append(FModel->index(row, rcName));
    QMimeData* mime = FModel->mimeData(indexes);
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QModelIndex current = CurrentView()->currentIndex();
    const QIcon icon = FModel->data(current.isValid() ? current.siblingAtColumn(rcName) : indexes.first(),
                                    Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(32, 32));
    drag->exec(actions, Qt::CopyAction);
}

void TZelkExplorerListView::OpenIndex(const QModelIndex& index)
{
    if (index.isValid())
        OpenPaths({FModel->PathAt(index.row())});
}

void TZelkExplorerListView::OpenSelected()
{
    OpenPaths(SelectedPaths().mid(0, MaxItemsOpenedAtOnce));
}

void TZelkExplorerListView::OpenPaths(const QStringList& paths)
{
    if (!FShell.OpenUrl)
        return;
    QStringList failures;
    for (const QString& path : paths) {
        // A link to a folder opens as the folder: the opener follows links.
        // A dangling link or a vanished entry is told, not handed on to an
        // opener that would fail silently.
        const QByteArray native = ZelkEncodePath(path);
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        if (!ZelkPathReachable(native))
            failures.append(QStringLiteral("“%1”: %2").arg(name, ReadZelkLinkTarget(native).isEmpty()
                                                                   ? QStringLiteral("找不到该项目")
                                                                   : QStringLiteral("快捷方式的目标不存在")));
        else if (!FShell.OpenUrl(ZelkFileUrl(path)))
            failures.append(QStringLiteral("“%1”: 没有能打开它的程序").arg(name));
    }
    if (failures.isEmpty())
        return;
    // Not modal: the search goes on, and tests and scripts can read it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("打开"),
                                QStringLiteral("无法打开:\n") + failures.join(u'\n'), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("OpenFailedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TZelkExplorerListView::ShowSelectedInFolder()
{
    QList<QUrl> files;
    const QList<int> rows = SelectedRows();
    for (qsizetype i = 0; i < rows.size() && i < MaxItemsShownAtOnce; ++i)
        files.append(ZelkFileUrl(FModel->PathAt(rows[i])));
    if (!files.isEmpty() && FShell.ShowItems)
        FShell.ShowItems(files);
}

void TZelkExplorerListView::CopySelectedPaths()
{
    const QStringList paths = ShellPaths(SelectedPaths());
    if (!paths.isEmpty())
        QApplication::clipboard()->setText(paths.join(u'\n'));
}

void TZelkExplorerListView::CopySelectedFiles()
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    QByteArray gnomeFiles("copy");
    for (const QString& path : paths) {
        const QUrl url = ZelkFileUrl(path);
        urls.append(url);
        gnomeFiles += '\n' + url.toEncoded();
    }
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnomeFiles);
    mime->setText(ShellPaths(paths).join(u'\n'));
    QApplication::clipboard()->setMimeData(mime);
}
