#pragma once
// TZelkExplorerListView: the results list of the search window.
//
// One widget that holds a lean model of matched paths and two views over it:
// a table view for the details style and a list view for the icon, list,
// thumbnail and tile styles. Both views share the model and one selection.
// (Neither keeps a record per row, so a million rows cost the views little
// beyond the model; a tree view would lay out every row again at each batch.)
//
// Contract for the window (all calls on the UI thread):
//  - Feed matches in batches: AddResultItems() inserts a whole batch with one
//    row insertion; BeginUpdate()/AddResultItem()/EndUpdate() does the same for
//    paths handed over one by one. Items are appended in the order given and are
//    not re-sorted unless AutoSort() is on. The same path added twice is listed
//    twice. Cost: O(batch) with no file-system call on the UI thread.
//  - A path that no longer exists is dropped: its file details are read by a
//    background thread right after the batch is inserted, and rows whose entry
//    has vanished are removed when those details arrive (usually well under a
//    second later). Count() therefore counts such rows until then. A path
//    holding U+FFFD (a name that was not valid text and cannot be looked up
//    again) is kept, with empty details.
//  - Sorting happens only when asked (menu, header click, SortItems()), on the
//    UI thread behind a wait cursor (about a second for a million names).
//    Folders always come before files. The location column compares folders
//    with a locale-aware, case-sensitive QCollator; names compare digits as
//    numbers and ignore case. Sorting first reads the details that have not
//    arrived yet.
//  - Double click or Enter opens the item (a link to a folder opens the
//    folder); an item that cannot be opened (a dangling link, a vanished
//    entry) is named in a message box, "OpenFailedBox", that does not block.
//    The selection can be dragged out as files (text/uri-list); nothing can
//    be dropped in.
//  - ItemSelectionsChanged() carries "选定 %d 个对象,在 %d 个文件夹" or an empty
//    text when nothing is selected (the window then restores its own text).
//  - The background (no item under the mouse) context menu is the window's:
//    pass it with SetBackgroundMenu(). An item's menu is the list's own:
//    打开(&O), 打开方式(&H) (a submenu of the applications for the item's
//    type), 打开所在文件夹(&F), 复制路径(&C), 复制(&Y), 移到回收站(&D), 属性(&R). A right click on an
//    item that is not selected selects it alone first, as file managers do;
//    on a selected item the selection stays. In every view style. The menu
//    key opens the item menu at the current item when it is selected.

#include "ZelkOpenWith.h"
#include "resultdata/ZelkResultTypes.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QContextMenuEvent;
class QListView;
class QMenu;
class QStackedWidget;
class QTableView;
class QUrl;
class TZelkResultsModel;
class TZelkResultsDelegate;

// What the list asks of the desktop. Replaceable so that tests need no desktop
// (and reach no D-Bus); a member left empty makes its menu item do nothing.
struct TZelkShellActions {
  // Opens a file or folder with its default application.
  std::function<bool(const QUrl&)> OpenUrl;
  // Shows the given files selected in the file manager (or, where no file
  // manager answers, opens their folders). Must not block.
  std::function<void(const QList<QUrl>&)> ShowItems;
  // The applications that open a MIME type (打开方式), the default first.
  std::function<QList<TZelkDesktopApp>(const QString& MimeType)> AppsFor;
  // Starts a program (program and arguments) without waiting for it.
  std::function<bool(const QStringList& Command)> Launch;
  // Moves a file or folder to the desktop's trash (the freedesktop trash standard, so
  // the file manager can restore it); false when it could not.
  std::function<bool(const QString& Path)> MoveToTrash;
  // Shows the file manager's properties of the files; calls Unanswered when
  // no file manager takes the request. Must not block.
  std::function<void(const QList<QUrl>& Files, std::function<void()> Unanswered)> ShowProperties;

  // The desktop's own: QDesktopServices and org.freedesktop.FileManager1.
  static TZelkShellActions Desktop();
};

class TZelkExplorerListView : public QWidget {
  Q_OBJECT
public:
  // The Tag of the "文件夹(&F)" arrange item; ArrangeByMenuTag maps it to the
  // location column.
  static constexpr int FolderMenuTag = 40;

  explicit TZelkExplorerListView(QWidget* Parent = nullptr);
  ~TZelkExplorerListView() override;

  // --- Items -------------------------------------------------------------
  // Drops pending background work, removes every item.
  void Clear();
  // Appends a batch with one row insertion.
  void AddResultItems(const TZelkResultBatch& Batch);
  // Appends one full path ("/a/b/c.txt"). Between BeginUpdate() and
  // EndUpdate() the paths are gathered and inserted as one batch at
  // EndUpdate(); outside, each call inserts at once.
  void AddResultItem(const QString& Path);
  void BeginUpdate();
  void EndUpdate();
  int Count() const;
  // The full path of the item shown at row (in the current order).
  QString PathAt(int Row) const;

  // --- View --------------------------------------------------------------
  // One of TZelkListViewStyle; values outside 0..5 are ignored.
  int ViewStyle() const;
  void SetViewStyle(int Style);
  // Lines between rows and columns of the details view.
  bool GridLines() const;
  void SetGridLines(bool On);
  // When on, every batch re-sorts the list by its sort column.
  bool AutoSort() const;
  void SetAutoSort(bool On);
  // Repaints; items are neither re-read nor re-sorted.
  void Refresh();

  // --- Columns -----------------------------------------------------------
  bool IsColumnVisible(int Column) const;
  void SetColumnVisible(int Column, bool Visible);
  // The menu that the header offers to switch columns on and off.
  QMenu* ColumnMenu() const;

  // --- Sorting -----------------------------------------------------------
  // "排列图标(&I)": Tag 0 name, 1 size, 2 type, 40 (FolderMenuTag) location.
  // Every other column loses its direction; the chosen one becomes
  // ascending if it was descending and descending otherwise; then a forced
  // sort. Tags that name no column leave the list without a sort column.
  void ArrangeByMenuTag(int Tag);
  // A click on a column header: the column sorted until then loses its
  // direction, the clicked one steps none -> ascending -> descending ->
  // ascending; then a forced sort.
  void ClickColumn(int Column);
  // Sorts by Column in Direction (a remembered sort); a column or direction
  // out of range leaves the list without a sort column. Then a forced sort.
  void SetSort(int Column, TZelkSortDirection Direction);
  TZelkSortDirection SortDirection(int Column) const;
  // The column whose direction is not none, or -1.
  int SortColumn() const;
  // Re-sorts every item by SortColumn() (forced).
  void SortItems();

  // --- Selection ---------------------------------------------------------
  QStringList SelectedPaths() const;
  // Distinct folders of the selected items, compared without regard to case.
  QStringList SelectedFolders() const;
  // "选定 %d 个对象,在 %d 个文件夹", or empty with nothing selected.
  QString SelectionText() const;

  // --- Menus and desktop -------------------------------------------------
  // The menu shown on a right click beside the items (not owned).
  void SetBackgroundMenu(QMenu* Menu);
  // The item context menu, rebuilt for the current selection (for tests).
  QMenu* ItemMenu() const;
  void SetShellActions(TZelkShellActions Actions);
  const TZelkShellActions& ShellActions() const { return FShell; }

  // Actions of the item menu, for the current selection.
  void OpenSelected();
  void ShowSelectedInFolder();
  void CopySelectedPaths();
  void CopySelectedFiles();
  // Opens the selected items with App (打开方式).
  void OpenSelectedWith(const TZelkDesktopApp& App);
  // Moves the selected items to the trash and drops them from the list; what
  // could not be moved is named in a box, "TrashFailedBox", that does not block.
  void MoveSelectedToTrash();
  // The file manager's properties of the selection, or else the list's own
  // box of details, "PropertiesBox", that does not block.
  void ShowSelectedProperties();

  // --- Parts, for the window's layout and for tests ------------------------
  TZelkResultsModel* Model() const;
  QTableView* DetailsView() const;
  QListView* IconsView() const;
  // The view that the current style shows.
  QAbstractItemView* CurrentView() const;

signals:
  // The selection changed; text as SelectionText().
  void ItemSelectionsChanged(const QString& SelectionText);
  // A header was clicked (after the list has sorted).
  void ColumnClicked(int Column);

protected:
  void changeEvent(QEvent* Event) override;

private:
  void BuildViews();
  void BuildColumnMenu();
  void BuildItemMenu();
  void ApplyViewStyle();
  void ShowContextMenu(QAbstractItemView* View, QContextMenuEvent* Event);
  void OpenIndex(const QModelIndex& Index);
  void OpenPaths(const QStringList& Paths);
  void FillOpenWithMenu();
  void ShowPropertiesBox(const QStringList& Paths, const QString& ListType);
  void StartDragOut(Qt::DropActions Actions);
  void ReportSelection();
  void UpdateSortIndicator();
  QList<int> SelectedRows() const;
  QStringList DistinctFolders(const QList<int>& Rows) const;

  TZelkResultsModel* FModel = nullptr;
  TZelkResultsDelegate* FIconsDelegate = nullptr;
  QStackedWidget* FStack = nullptr;
  QTableView* FDetailsView = nullptr;
  QListView* FIconsView = nullptr;
  QMenu* FColumnMenu = nullptr;
  QMenu* FItemMenu = nullptr;
  QMenu* FOpenWithMenu = nullptr;
  QPointer<QMenu> FBackgroundMenu;
  TZelkShellActions FShell;

  int FViewStyle = lvsReport;
  bool FAutoSort = false;
  int FUpdateCount = 0;
  TZelkResultBatch FPendingBatch;
  QList<TZelkSortDirection> FSortDirections;
};
