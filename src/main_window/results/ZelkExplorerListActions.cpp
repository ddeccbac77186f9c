// The results list's selection and what the user does with it: the
// selection text, the item and background menus, opening, showing in the file
// manager, copying and dragging out.

#include "ZelkExplorerListView.h"

#include "ZelkNativePath.h"
#include "ZelkResultsModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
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

void TZelkExplorerListView::ShowContextMenu(QAbstractItemView* view, const QPoint& pos)
{
    const QPoint global = view->viewport()->mapToGlobal(pos);
    const QModelIndex index = view->indexAt(pos);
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
    if (index.isValid() && FShell.OpenUrl)
        FShell.OpenUrl(ZelkFileUrl(FModel->PathAt(index.row())));
}

void TZelkExplorerListView::OpenSelected()
{
    if (!FShell.OpenUrl)
        return;
    const QStringList paths = SelectedPaths();
    for (qsizetype i = 0; i < paths.size() && i < MaxItemsOpenedAtOnce; ++i)
        FShell.OpenUrl(ZelkFileUrl(paths[i]));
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
    const QStringList paths = SelectedPaths();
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
    mime->setText(paths.join(u'\n'));
    QApplication::clipboard()->setMimeData(mime);
}
