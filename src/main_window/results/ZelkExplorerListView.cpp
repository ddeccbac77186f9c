/*
 * Holds a results model and shows it through either a table view (details style) or a list view
 * (every other style), stacked so that only the current style's view is visible. The constructor
 * builds the views, then the column and item menus, then applies the style. Both views pass drag
 * starts and context menu requests back to this widget through callbacks, and they share one
 * selection model, so a selection survives a style switch. Paths handed over one at a time collect
 * in FPendingBatch while FUpdateCount is above zero. Sorting state is one direction per column,
 * and the sort methods here keep at most one of them set.
 */
#include "ZelkExplorerListView.h"

#include "ZelkResultsDelegate.h"
#include "ZelkResultsModel.h"
#include "resultdata/ZelkResultTexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {

// Width for any column that has no entry of its own in InitialWidth.
constexpr int DefaultColumnWidth = 120;
constexpr int LocationColumnWidth = 250;
constexpr int HeaderHeight = 25;

// Starting width in pixels of a details column. It is used at construction and again when
// SetColumnVisible shows a column whose width has fallen to zero.
int InitialWidth(int Column) {
  switch (Column) {
    case rcName: return 250;
    case rcSize: return 90;
    case rcType: return 140;
    case rcModified: return 130;
    case rcLocation: return LocationColumnWidth;
    default: return DefaultColumnWidth;
  }
}

// The font's line height plus 6, but never less than 20. For example, a 13-pixel line gives
// max(19, 20) = 20, and an 18-pixel line gives 24. changeEvent applies it again when the font
// changes.
int RowHeightFor(const QFontMetrics& Metrics) {
  return qMax(Metrics.height() + 6, 20);  // a 16-pixel icon with a margin
}

// Every column up to and including the modified column starts visible, plus the location column;
// the rest start hidden. The column menu takes its initial check marks from this too.
bool InitiallyVisible(int Column) { return Column <= rcModified || Column == rcLocation; }

// The grid of the small icon style holds a 16-pixel icon and about 25
// characters of a name (Latin letters; some 14 Chinese ones) before the
// name is elided.
struct TIconsLayout {
  // Direction in which items fill the list view before wrapping.
  QListView::Flow Flow;
  // Side of the square icon, in pixels.
  int IconEdge;
  // Cell of the list view's grid; the delegate draws into this cell less 4 pixels on each side.
  QSize Grid;
  TZelkResultsDelegate::TLayout Delegate;
};

// Maps a view style to its list-view geometry. Any style without a case, including the report
// style, gets the list style's values, although ApplyViewStyle never asks for the report style.
TIconsLayout IconsLayoutOf(int Style) {
  switch (Style) {
    case lvsLargeIcon: return {QListView::LeftToRight, 32, {100, 80}, TZelkResultsDelegate::dlIconAbove};
    case lvsSmallIcon: return {QListView::LeftToRight, 16, {220, 22}, TZelkResultsDelegate::dlRow};
    case lvsList: return {QListView::TopToBottom, 16, {260, 22}, TZelkResultsDelegate::dlRow};
    case lvsThumbnail: return {QListView::LeftToRight, 96, {128, 150}, TZelkResultsDelegate::dlIconAbove};
    case lvsTile: return {QListView::LeftToRight, 48, {270, 64}, TZelkResultsDelegate::dlTile};
    default: return {QListView::TopToBottom, 16, {260, 22}, TZelkResultsDelegate::dlRow};
  }
}

// Makes a view a drag source only: extended selection, drags that copy, no drops on the view or
// its viewport, and no editing. Auto-scroll is off so that a drag does not scroll the list;
// keyPressEvent makes up for this when keys move the current item.
void SetUpDragOut(QAbstractItemView* View) {
  View->setSelectionMode(QAbstractItemView::ExtendedSelection);
  View->setDragEnabled(true);
  View->setDragDropMode(QAbstractItemView::DragOnly);
  View->setDefaultDropAction(Qt::CopyAction);
  View->setAcceptDrops(false);
  View->viewport()->setAcceptDrops(false);
  View->setDropIndicatorShown(false);
  View->setAutoScroll(false);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Context menus come through the view's contextMenuEvent (TListPartView),
  // which knows whether the mouse or the keyboard asked.
  View->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// The views hand a drag and a context menu request to the list. (The stock
// drag gathers every selected cell and paints each one into the drag
// picture, which a million selected rows make slow.)
template <typename TView>
class TListPartView : public TView {
public:
  // Runs in place of the stock drag; while it is empty, a drag starts nothing.
  std::function<void(Qt::DropActions)> OnStartDrag;
  // Receives every context menu event of the view; while it is empty, no menu appears.
  std::function<void(QContextMenuEvent*)> OnContextMenu;

  using TView::TView;

protected:
  void startDrag(Qt::DropActions SupportedActions) override {
    if (OnStartDrag) OnStartDrag(SupportedActions);
  }

  // A mouse request comes from the viewport (its position in viewport
  // coordinates), a keyboard request from the view itself.
  void contextMenuEvent(QContextMenuEvent* Event) override {
    if (OnContextMenu) OnContextMenu(Event);
  }

  // Home and End go to the first and the last row in every view, as in a
  // file manager (a table's own go to the first and last column).
  QModelIndex moveCursor(QAbstractItemView::CursorAction Action, Qt::KeyboardModifiers Modifiers) override {
    // Checked at compile time, so the list view keeps its own Home and End handling.
    if constexpr (std::is_same_v<TView, QTableView>) {
      if (Action == QAbstractItemView::MoveHome || Action == QAbstractItemView::MoveEnd) {
        // With no model or no rows there is nothing to move to, so an invalid index is returned.
        const int Rows = this->model() ? this->model()->rowCount(this->rootIndex()) : 0;
        if (Rows == 0) return {};
        // Keeps the current column so the cursor moves only vertically; with no current item it
        // uses the name column.
        const int Column = this->currentIndex().isValid() ? this->currentIndex().column() : rcName;
        return this->model()->index(Action == QAbstractItemView::MoveHome ? 0 : Rows - 1, Column, this->rootIndex());
      }
    }
    return TView::moveCursor(Action, Modifiers);
  }

  // Automatic scrolling is off (a drag must not scroll the list), so the
  // keys that move the current item bring it into sight themselves.
  void keyPressEvent(QKeyEvent* Event) override {
    // Taken before the key is handled. The view scrolls only when the key moved the current item
    // to another valid one, so keys that merely change the selection do not jump the view.
    const QPersistentModelIndex Before = this->currentIndex();
    TView::keyPressEvent(Event);
    const QModelIndex After = this->currentIndex();
    if (After.isValid() && After != Before) this->scrollTo(After);
  }
};

}  // namespace

TZelkExplorerListView::TZelkExplorerListView(QWidget* Parent)
    : QWidget(Parent), FModel(new TZelkResultsModel(this)), FShell(TZelkShellActions::Desktop()) {
  // One entry per column, all none, so the list starts unsorted.
  for (int Column = 0; Column < ZelkResultColumnCount; ++Column) FSortDirections.append(sdNone);
  setAcceptDrops(false);
  BuildViews();
  BuildColumnMenu();
  BuildItemMenu();
  // Must run last, because it needs the stack, both views and the icons delegate that BuildViews
  // creates.
  ApplyViewStyle();
}

TZelkExplorerListView::~TZelkExplorerListView() = default;

void TZelkExplorerListView::BuildViews() {
  FStack = new QStackedWidget(this);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FStack);

  auto* DetailsView = new TListPartView<QTableView>(FStack);
  // A drag from either view goes through StartDragOut.
  DetailsView->OnStartDrag = [this](Qt::DropActions Actions) { StartDragOut(Actions); };
  // Passes the asking view along with the event, so one handler serves both views.
  DetailsView->OnContextMenu = [this, DetailsView](QContextMenuEvent* Event) { ShowContextMenu(DetailsView, Event); };
  FDetailsView = DetailsView;
  FDetailsView->setObjectName(QStringLiteral("List_FilesDetails"));
  FDetailsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Header clicks go to ClickColumn, which sorts the model itself, so the view's own sorting stays
  // off.
  FDetailsView->setSortingEnabled(false);
  FDetailsView->setShowGrid(false);
  FDetailsView->setWordWrap(false);
  FDetailsView->setTabKeyNavigation(false);
  FDetailsView->setCornerButtonEnabled(false);
  SetUpDragOut(FDetailsView);
  FDetailsView->setModel(FModel);
  QHeaderView* Rows = FDetailsView->verticalHeader();
  Rows->hide();
  // Every row takes the default size, which is derived from the font; the user cannot resize rows.
  Rows->setSectionResizeMode(QHeaderView::Fixed);
  Rows->setDefaultSectionSize(RowHeightFor(FDetailsView->fontMetrics()));

  QHeaderView* Header = FDetailsView->horizontalHeader();
  Header->setMinimumHeight(HeaderHeight);
  // The last visible column (位置 unless hidden) takes the room the window gains.
  Header->setStretchLastSection(true);
  Header->setSectionsClickable(true);
  Header->setSortIndicatorShown(true);
  // Section -1 shows no arrow, matching the all-none sort directions at start.
  Header->setSortIndicator(-1, Qt::AscendingOrder);
  Header->setHighlightSections(false);
  Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A right click on the header pops up the column menu at the click's global position, through
  // the lambda below.
  Header->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int Column = 0; Column < ZelkResultColumnCount; ++Column) {
    Header->resizeSection(Column, InitialWidth(Column));
    FDetailsView->setColumnHidden(Column, !InitiallyVisible(Column));
  }
  connect(Header, &QHeaderView::sectionClicked, this, &TZelkExplorerListView::ClickColumn);
  connect(Header, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { FColumnMenu->popup(FDetailsView->horizontalHeader()->mapToGlobal(Pos)); });

  auto* IconsView = new TListPartView<QListView>(FStack);
  IconsView->OnStartDrag = [this](Qt::DropActions Actions) { StartDragOut(Actions); };
  IconsView->OnContextMenu = [this, IconsView](QContextMenuEvent* Event) { ShowContextMenu(IconsView, Event); };
  FIconsView = IconsView;
  FIconsView->setObjectName(QStringLiteral("List_FilesIcons"));
  FIconsView->setViewMode(QListView::ListMode);
  FIconsView->setMovement(QListView::Static);
  FIconsView->setResizeMode(QListView::Adjust);
  // With uniform sizes and batched layout, the list view measures one item and lays out rows 5000
  // at a time, so a large batch does not stall the UI.
  FIconsView->setUniformItemSizes(true);
  FIconsView->setLayoutMode(QListView::Batched);
  FIconsView->setBatchSize(5000);
  FIconsView->setWrapping(true);
  FIconsView->setSelectionRectVisible(true);
  SetUpDragOut(FIconsView);
  FIconsDelegate = new TZelkResultsDelegate(FIconsView);
  FIconsView->setItemDelegate(FIconsDelegate);
  // setModel creates a selection model of its own, so the swap below has to come after it.
  FIconsView->setModel(FModel);
  // One selection for both views.
  QItemSelectionModel* OwnSelection = FIconsView->selectionModel();
  FIconsView->setSelectionModel(FDetailsView->selectionModel());
  delete OwnSelection;

  FStack->addWidget(FDetailsView);
  FStack->addWidget(FIconsView);

  for (QAbstractItemView* View :
       {static_cast<QAbstractItemView*>(FDetailsView), static_cast<QAbstractItemView*>(FIconsView)}) {
    // activated (a double click, or Enter) in either view opens that index.
    connect(View, &QAbstractItemView::activated, this, &TZelkExplorerListView::OpenIndex);
  }
  // One connection covers both views, because they share this selection model.
  connect(FDetailsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TZelkExplorerListView::ReportSelection);
  // When background details arrive, both viewports repaint, including the hidden one, so a later
  // style switch shows fresh data.
  connect(FModel, &TZelkResultsModel::DetailsArrived, this, [this] {
    FDetailsView->viewport()->update();
    FIconsView->viewport()->update();
  });
}

void TZelkExplorerListView::BuildColumnMenu() {
  FColumnMenu = new QMenu(this);
  // Starts after the name column, which cannot be hidden and so gets no entry; SetColumnVisible
  // refuses it as well.
  for (int Column = rcName + 1; Column < ZelkResultColumnCount; ++Column) {
    QAction* Action = FColumnMenu->addAction(ZelkColumnCaption(Column));
    Action->setCheckable(true);
    Action->setChecked(InitiallyVisible(Column));
    // The column number is stored here so that SetColumnVisible can find this entry and keep its
    // check mark in step.
    Action->setData(Column);
    connect(Action, &QAction::toggled, this, [this, Column](bool Checked) { SetColumnVisible(Column, Checked); });
  }
}

void TZelkExplorerListView::BuildItemMenu() {
  FItemMenu = new QMenu(this);
  FItemMenu->setObjectName(QStringLiteral("List_FilesItemMenu"));
  // The bold font marks the default action, the same one a double click performs.
  QAction* Open = FItemMenu->addAction(QStringLiteral("打开(&O)"), this, &TZelkExplorerListView::OpenSelected);
  QFont Bold = Open->font();
  Bold.setBold(true);
  Open->setFont(Bold);
  FOpenWithMenu = FItemMenu->addMenu(QStringLiteral("打开方式(&H)"));
  FOpenWithMenu->setObjectName(QStringLiteral("List_FilesOpenWithMenu"));
  // The submenu is refilled each time the item menu is about to open, so it lists applications for
  // the current selection.
  connect(FItemMenu, &QMenu::aboutToShow, this, &TZelkExplorerListView::FillOpenWithMenu);
  FItemMenu->addAction(QStringLiteral("打开所在文件夹(&F)"), this, &TZelkExplorerListView::ShowSelectedInFolder);
  FItemMenu->addSeparator();
  FItemMenu->addAction(QStringLiteral("复制路径(&C)"), this, &TZelkExplorerListView::CopySelectedPaths);
  QAction* Copy = FItemMenu->addAction(QStringLiteral("复制(&Y)"), this, &TZelkExplorerListView::CopySelectedFiles);
  // Ctrl+C copies the files, as in a file manager.
  Copy->setShortcut(QKeySequence::Copy);
  // Added to the widget itself, so Ctrl+C works while focus is anywhere inside the list, not only
  // while the menu is open.
  Copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(Copy);
  FItemMenu->addSeparator();
  FItemMenu->addAction(QStringLiteral("移到回收站(&D)"), this, &TZelkExplorerListView::MoveSelectedToTrash);
  FItemMenu->addSeparator();
  FItemMenu->addAction(QStringLiteral("属性(&R)"), this, &TZelkExplorerListView::ShowSelectedProperties);
}

// --- Items -------------------------------------------------------------------

void TZelkExplorerListView::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // Keeps the fixed row height in step with the new font.
  if (Event->type() == QEvent::FontChange)
    FDetailsView->verticalHeader()->setDefaultSectionSize(RowHeightFor(FDetailsView->fontMetrics()));
}

void TZelkExplorerListView::Clear() {
  // Read before the model is emptied. The selection is reported only when one existed, so
  // listeners get the empty text once and an already-empty list stays silent.
  const bool HadSelection = FDetailsView->selectionModel()->hasSelection();
  // Paths gathered since BeginUpdate are discarded, not inserted later.
  FPendingBatch.clear();
  FModel->Clear();
  if (HadSelection) ReportSelection();
}

void TZelkExplorerListView::AddResultItems(const TZelkResultBatch& Batch) {
  FModel->AppendBatch(Batch);
  // With AutoSort on and a sort column set, the whole list is re-sorted after every batch.
  if (FAutoSort && SortColumn() >= 0) SortItems();
}

void TZelkExplorerListView::AddResultItem(const QString& Path) {
  // Trailing slashes are stripped but a lone "/" is kept. For example, "/a/b/" becomes "/a/b",
  // with Slash = 2, Folder "/a/" and Name "b". "b" (no slash) and "/" (Slash 0, and 1 >= 1) are
  // both rejected.
  QString Full = Path;
  while (Full.size() > 1 && Full.endsWith(u'/')) Full.chop(1);
  const qsizetype Slash = Full.lastIndexOf(u'/');
  if (Slash < 0 || Slash + 1 >= Full.size()) return;  // not an absolute path of an entry
  TZelkResultPath Entry{Full.left(Slash + 1), Full.mid(Slash + 1)};
  // Consecutive entries in the same folder reuse the previous entry's string, so QString's
  // implicit sharing keeps one copy of the folder for a run of files.
  if (!FPendingBatch.isEmpty() && FPendingBatch.constLast().Folder == Entry.Folder)
    Entry.Folder = FPendingBatch.constLast().Folder;  // share the string
  FPendingBatch.append(std::move(Entry));
  // Outside BeginUpdate and EndUpdate, each path is inserted at once as a one-item batch.
  // std::exchange leaves FPendingBatch empty before the insert.
  if (FUpdateCount == 0) AddResultItems(std::exchange(FPendingBatch, {}));
}

void TZelkExplorerListView::BeginUpdate() { ++FUpdateCount; }

void TZelkExplorerListView::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored. With nested pairs, only the outermost
  // EndUpdate inserts the gathered paths.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && !FPendingBatch.isEmpty()) AddResultItems(std::exchange(FPendingBatch, {}));
}

int TZelkExplorerListView::Count() const { return FModel->Count(); }

QString TZelkExplorerListView::PathAt(int Row) const {
  // A row out of range gives an empty string.
  return Row >= 0 && Row < FModel->Count() ? FModel->PathAt(Row) : QString();
}

// --- View --------------------------------------------------------------------

int TZelkExplorerListView::ViewStyle() const { return FViewStyle; }

void TZelkExplorerListView::SetViewStyle(int Style) {
  // A style out of range, or the one already in use, does nothing, so ApplyViewStyle runs only on
  // a real change (and once in the constructor).
  if (Style < 0 || Style >= ZelkListViewStyleCount || Style == FViewStyle) return;
  FViewStyle = Style;
  ApplyViewStyle();
}

void TZelkExplorerListView::ApplyViewStyle() {
  // The view shown before the switch; it is used to carry keyboard focus over to the new view.
  QAbstractItemView* Before = FStack->currentWidget() ? CurrentView() : nullptr;
  // Read from the shared selection model, so the index is valid in both views.
  const QModelIndex Current = FDetailsView->selectionModel()->currentIndex();
  FModel->SetThumbnailsShown(FViewStyle == lvsThumbnail);
  if (FViewStyle == lvsReport) {
    // Selections made in the icon styles cover the name only.
    QItemSelectionModel* Selection = FDetailsView->selectionModel();
    const QItemSelection Selected = Selection->selection();
    // Widens each selected range to whole rows, so a selection made on the name column in an icon
    // style shows as full rows in the table.
    if (!Selected.isEmpty()) Selection->select(Selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FStack->setCurrentWidget(FDetailsView);
  } else {
    const TIconsLayout Layout = IconsLayoutOf(FViewStyle);
    FIconsDelegate->SetLayout(Layout.Delegate);
    // For example, the tile grid of 270×64 gives cells of 266×60.
    FIconsDelegate->SetCellSize(Layout.Grid - QSize(4, 4));
    // Row layouts keep both ends of a long name by eliding the middle; the icon-above and tile
    // layouts elide on the right and wrap words.
    FIconsView->setTextElideMode(Layout.Delegate == TZelkResultsDelegate::dlRow ? Qt::ElideMiddle : Qt::ElideRight);
    FIconsView->setFlow(Layout.Flow);
    FIconsView->setWrapping(true);
    FIconsView->setIconSize(QSize(Layout.IconEdge, Layout.IconEdge));
    FIconsView->setGridSize(Layout.Grid);
    FIconsView->setWordWrap(Layout.Delegate != TZelkResultsDelegate::dlRow);
    // Lays the items out again at once with the new geometry.
    FIconsView->doItemsLayout();
    FStack->setCurrentWidget(FIconsView);
  }
  QAbstractItemView* After = CurrentView();
  // Keeps the current item in sight in the view now shown.
  if (Current.isValid()) After->scrollTo(Current);
  if (Before && Before->hasFocus()) After->setFocus();
}

bool TZelkExplorerListView::GridLines() const { return FDetailsView->showGrid(); }

void TZelkExplorerListView::SetGridLines(bool On) { FDetailsView->setShowGrid(On); }

bool TZelkExplorerListView::AutoSort() const { return FAutoSort; }

void TZelkExplorerListView::SetAutoSort(bool On) { FAutoSort = On; }

// Only the view that is shown repaints.
void TZelkExplorerListView::Refresh() { CurrentView()->viewport()->update(); }

// --- Columns -----------------------------------------------------------------

bool TZelkExplorerListView::IsColumnVisible(int Column) const {
  return Column >= 0 && Column < ZelkResultColumnCount && !FDetailsView->isColumnHidden(Column);
}

void TZelkExplorerListView::SetColumnVisible(int Column, bool Visible) {
  // The name column cannot be hidden. The no-change test also ends the loop that starts when the
  // menu's toggled signal calls back into this method.
  if (Column <= rcName || Column >= ZelkResultColumnCount || IsColumnVisible(Column) == Visible) return;
  FDetailsView->setColumnHidden(Column, !Visible);
  // A hidden column can come back with zero width, so it gets its initial width again.
  if (Visible && FDetailsView->columnWidth(Column) <= 0) FDetailsView->setColumnWidth(Column, InitialWidth(Column));
  // Keeps the menu's check mark in step when the call comes from outside the menu. setChecked
  // emits toggled again, which stops at the no-change test above.
  for (QAction* Action : FColumnMenu->actions())
    if (Action->data().toInt() == Column && Action->isChecked() != Visible) Action->setChecked(Visible);
}

QMenu* TZelkExplorerListView::ColumnMenu() const { return FColumnMenu; }

// --- Sorting -----------------------------------------------------------------

void TZelkExplorerListView::ArrangeByMenuTag(int Tag) {
  // The folder tag maps to the location column; any other tag is taken as a column number.
  const int Column = Tag == FolderMenuTag ? int(rcLocation) : Tag;
  for (int Other = 0; Other < ZelkResultColumnCount; ++Other)
    if (Other != Column) FSortDirections[Other] = sdNone;
  // The direction becomes ascending only if it was descending; none and ascending both become
  // descending. A tag that names no column leaves every direction none, and SortItems still runs.
  if (Column >= 0 && Column < ZelkResultColumnCount)
    FSortDirections[Column] = FSortDirections[Column] == sdDescending ? sdAscending : sdDescending;
  SortItems();
}

void TZelkExplorerListView::ClickColumn(int Column) {
  if (Column < 0 || Column >= ZelkResultColumnCount) return;
  // Read before every direction is cleared.
  const TZelkSortDirection Was = FSortDirections[Column];
  for (int Other = 0; Other < ZelkResultColumnCount; ++Other) FSortDirections[Other] = sdNone;
  // Steps none to ascending, ascending to descending, and descending back to ascending.
  FSortDirections[Column] = Was == sdAscending ? sdDescending : sdAscending;
  SortItems();
  emit ColumnClicked(Column);
}

void TZelkExplorerListView::SetSort(int Column, TZelkSortDirection Direction) {
  for (int Other = 0; Other < ZelkResultColumnCount; ++Other) FSortDirections[Other] = sdNone;
  // sdNone, or any other direction value, leaves the list with no sort column.
  if (Column >= 0 && Column < ZelkResultColumnCount && (Direction == sdAscending || Direction == sdDescending))
    FSortDirections[Column] = Direction;
  SortItems();
}

TZelkSortDirection TZelkExplorerListView::SortDirection(int Column) const {
  return Column >= 0 && Column < ZelkResultColumnCount ? FSortDirections[Column] : sdNone;
}

int TZelkExplorerListView::SortColumn() const {
  // Returns the first column whose direction is set; the sort methods here keep at most one such
  // column.
  for (int Column = 0; Column < ZelkResultColumnCount; ++Column)
    if (FSortDirections[Column] != sdNone) return Column;
  return -1;
}

void TZelkExplorerListView::SortItems() {
  // This can be -1. SortDirection(-1) then gives sdNone, and the model receives (-1, sdNone).
  const int Column = SortColumn();
  // The wait cursor covers only the model's sort and is restored right after it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FModel->SortBy(Column, SortDirection(Column));
  QApplication::restoreOverrideCursor();
  // Brings the header arrow in line with the new sort state.
  UpdateSortIndicator();
}

void TZelkExplorerListView::UpdateSortIndicator() {
  const int Column = SortColumn();
  QHeaderView* Header = FDetailsView->horizontalHeader();
  // With no sort column, section -1 clears the arrow.
  if (Column < 0)
    Header->setSortIndicator(-1, Qt::AscendingOrder);
  else
    Header->setSortIndicator(Column, SortDirection(Column) == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Parts -------------------------------------------------------------------

TZelkResultsModel* TZelkExplorerListView::Model() const { return FModel; }

QTableView* TZelkExplorerListView::DetailsView() const { return FDetailsView; }

QListView* TZelkExplorerListView::IconsView() const { return FIconsView; }

// Decided by FViewStyle, the same test ApplyViewStyle uses to choose the stack's current widget.
QAbstractItemView* TZelkExplorerListView::CurrentView() const {
  return FViewStyle == lvsReport ? static_cast<QAbstractItemView*>(FDetailsView)
                                 : static_cast<QAbstractItemView*>(FIconsView);
}

#include "moc_ZelkExplorerListView.cpp"
