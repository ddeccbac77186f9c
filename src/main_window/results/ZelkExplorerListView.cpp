#include "ZelkExplorerListView.h"

#include "ZelkResultsDelegate.h"
#include "ZelkResultsModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int DefaultColumnWidth = 120;
constexpr int LocationColumnWidth = 250;
constexpr int HeaderHeight = 25;

int InitialWidth(int column)
{
    switch (column) {
    case rcName: return 250;
    case rcSize: return 90;
    case rcType: return 140;
    case rcModified: return 130;
    case rcLocation: return LocationColumnWidth;
    default: return DefaultColumnWidth;
    }
}

int RowHeightFor(const QFontMetrics& metrics)
{
    return qMax(metrics.height() + 6, 20);  // a 16-pixel icon with a margin
}

bool InitiallyVisible(int column)
{
    return column <= rcModified || column == rcLocation;
}

// The grid of the small icon style holds a 16-pixel icon and about 25
// characters of a name (Latin letters; some 14 Chinese ones) before the
// name is elided.
struct TIconsLayout {
    QListView::Flow Flow;
    int IconEdge;
    QSize Grid;
    TZelkResultsDelegate::TLayout Delegate;
};

TIconsLayout IconsLayoutOf(int style)
{
    switch (style) {
    case lvsLargeIcon: return {QListView::LeftToRight, 32, {100, 80}, TZelkResultsDelegate::dlIconAbove};
    case lvsSmallIcon: return {QListView::LeftToRight, 16, {220, 22}, TZelkResultsDelegate::dlRow};
    case lvsList: return {QListView::TopToBottom, 16, {260, 22}, TZelkResultsDelegate::dlRow};
    case lvsThumbnail: return {QListView::LeftToRight, 96, {128, 150}, TZelkResultsDelegate::dlIconAbove};
    case lvsTile: return {QListView::LeftToRight, 48, {270, 64}, TZelkResultsDelegate::dlTile};
    default: return {QListView::TopToBottom, 16, {260, 22}, TZelkResultsDelegate::dlRow};
    }
}

void SetUpDragOut(QAbstractItemView* view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setAcceptDrops(false);
    view->viewport()->setAcceptDrops(false);
    view->setDropIndicatorShown(false);
    view->setAutoScroll(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Context menus come through the view's contextMenuEvent (TListPartView),
    // which knows whether the mouse or the keyboard asked.
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// The views hand a drag and a context menu request to the list. (The stock
// drag gathers every selected cell and paints each one into the drag
// picture, which a million selected rows make slow.)
template <typename TView>
class TListPartView : public TView {
public:
    std::function<void(Qt::DropActions)> OnStartDrag;
    std::function<void(QContextMenuEvent*)> OnContextMenu;

    using TView::TView;

protected:
    void startDrag(Qt::DropActions supportedActions) override
    {
        if (OnStartDrag)
            OnStartDrag(supportedActions);
    }

    // A mouse request comes from the viewport (its position in viewport
    // coordinates), a keyboard request from the view itself.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (OnContextMenu)
            OnContextMenu(event);
    }
};

} // namespace

TZelkExplorerListView::TZelkExplorerListView(QWidget* parent)
    : QWidget(parent)
    , FModel(new TZelkResultsModel(this))
    , FShell(TZelkShellActions::Desktop())
{
    for (int column = 0; column < ZelkResultColumnCount; ++column)
        FSortDirections.append(sdNone);
    setAcceptDrops(false);
    BuildViews();
    BuildColumnMenu();
    BuildItemMenu();
    ApplyViewStyle();
}

TZelkExplorerListView::~TZelkExplorerListView() = default;

void TZelkExplorerListView::BuildViews()
{
    FStack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FStack);

    auto* detailsView = new TListPartView<QTableView>(FStack);
    detailsView->OnStartDrag = [this](Qt::DropActions actions) { StartDragOut(actions); };
    detailsView->OnContextMenu = [this, detailsView](QContextMenuEvent* event) {
        ShowContextMenu(detailsView, event);
    };
    FDetailsView = detailsView;
    FDetailsView->setObjectName(QStringLiteral("List_FilesDetails"));
    FDetailsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FDetailsView->setSortingEnabled(false);
    FDetailsView->setShowGrid(false);
    FDetailsView->setWordWrap(false);
    FDetailsView->setTabKeyNavigation(false);
    FDetailsView->setCornerButtonEnabled(false);
    SetUpDragOut(FDetailsView);
    FDetailsView->setModel(FModel);
    QHeaderView* rows = FDetailsView->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(RowHeightFor(FDetailsView->fontMetrics()));

    QHeaderView* header = FDetailsView->horizontalHeader();
    header->setMinimumHeight(HeaderHeight);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < ZelkResultColumnCount; ++column) {
        header->resizeSection(column, InitialWidth(column));
        FDetailsView->setColumnHidden(column, !InitiallyVisible(column));
    }
    connect(header, &QHeaderView::sectionClicked, this, &TZelkExplorerListView::ClickColumn);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FColumnMenu->popup(FDetailsView->horizontalHeader()->mapToGlobal(pos)); });

    auto* iconsView = new TListPartView<QListView>(FStack);
    iconsView->OnStartDrag = [this](Qt::DropActions actions) { StartDragOut(actions); };
    iconsView->OnContextMenu = [this, iconsView](QContextMenuEvent* event) { ShowContextMenu(iconsView, event); };
    FIconsView = iconsView;
    FIconsView->setObjectName(QStringLiteral("List_FilesIcons"));
    FIconsView->setViewMode(QListView::ListMode);
    FIconsView->setMovement(QListView::Static);
    FIconsView->setResizeMode(QListView::Adjust);
    FIconsView->setUniformItemSizes(true);
    FIconsView->setLayoutMode(QListView::Batched);
    FIconsView->setBatchSize(5000);
    FIconsView->setWrapping(true);
    FIconsView->setSelectionRectVisible(true);
    SetUpDragOut(FIconsView);
    FIconsDelegate = new TZelkResultsDelegate(FIconsView);
    FIconsView->setItemDelegate(FIconsDelegate);
    FIconsView->setModel(FModel);
    // One selection for both views.
    QItemSelectionModel* ownSelection = FIconsView->selectionModel();
    FIconsView->setSelectionModel(FDetailsView->selectionModel());
    delete ownSelection;

    FStack->addWidget(FDetailsView);
    FStack->addWidget(FIconsView);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FDetailsView),
                                    static_cast<QAbstractItemView*>(FIconsView)}) {
        connect(view, &QAbstractItemView::activated, this, &TZelkExplorerListView::OpenIndex);
    }
    connect(FDetailsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TZelkExplorerListView::ReportSelection);
    connect(FModel, &TZelkResultsModel::DetailsArrived, this, [this] {
        FDetailsView->viewport()->update();
        FIconsView->viewport()->update();
    });
}

void TZelkExplorerListView::BuildColumnMenu()
{
    FColumnMenu = new QMenu(this);
    for (int column = rcName + 1; column < ZelkResultColumnCount; ++column) {
        QAction* action = FColumnMenu->addAction(TZelkResultsModel::ColumnCaption(column));
        action->setCheckable(true);
        action->setChecked(InitiallyVisible(column));
        action->setData(column);
        connect(action, &QAction::toggled, this,
                [this, column](bool checked) { SetColumnVisible(column, checked); });
    }
}

void TZelkExplorerListView::BuildItemMenu()
{
    FItemMenu = new QMenu(this);
    FItemMenu->setObjectName(QStringLiteral("List_FilesItemMenu"));
    QAction* open = FItemMenu->addAction(QStringLiteral("打开(&O)"), this, &TZelkExplorerListView::OpenSelected);
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    FItemMenu->addAction(QStringLiteral("打开所在文件夹(&F)"), this,
                         &TZelkExplorerListView::ShowSelectedInFolder);
    FItemMenu->addSeparator();
    FItemMenu->addAction(QStringLiteral("复制路径(&C)"), this, &TZelkExplorerListView::CopySelectedPaths);
    QAction* copy = FItemMenu->addAction(QStringLiteral("复制(&Y)"), this, &TZelkExplorerListView::CopySelectedFiles);
    // Ctrl+C copies the files, as in a file manager.
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copy);
}

// --- Items -------------------------------------------------------------------

void TZelkExplorerListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FDetailsView->verticalHeader()->setDefaultSectionSize(RowHeightFor(FDetailsView->fontMetrics()));
}

void TZelkExplorerListView::Clear()
{
    const bool hadSelection = FDetailsView->selectionModel()->hasSelection();
    FPendingBatch.clear();
    FModel->Clear();
    if (hadSelection)
        ReportSelection();
}

void TZelkExplorerListView::AddResultItems(const TZelkResultBatch& batch)
{
    FModel->AppendBatch(batch);
    if (FAutoSort && SortColumn() >= 0)
        SortItems();
}

void TZelkExplorerListView::AddResultItem(const QString& path)
{
    QString full = path;
    while (full.size() > 1 && full.endsWith(u'/'))
        full.chop(1);
    const qsizetype slash = full.lastIndexOf(u'/');
    if (slash < 0 || slash + 1 >= full.size())
        return;  // not an absolute path of an entry
    TZelkResultPath entry{full.left(slash + 1), full.mid(slash + 1)};
    if (!FPendingBatch.isEmpty() && FPendingBatch.constLast().Folder == entry.Folder)
        entry.Folder = FPendingBatch.constLast().Folder;  // share the string
    FPendingBatch.append(std::move(entry));
    if (FUpdateCount == 0)
        AddResultItems(std::exchange(FPendingBatch, {}));
}

void TZelkExplorerListView::BeginUpdate()
{
    ++FUpdateCount;
}

void TZelkExplorerListView::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && !FPendingBatch.isEmpty())
        AddResultItems(std::exchange(FPendingBatch, {}));
}

int TZelkExplorerListView::Count() const
{
    return FModel->Count();
}

QString TZelkExplorerListView::PathAt(int row) const
{
    return row >= 0 && row < FModel->Count() ? FModel->PathAt(row) : QString();
}

// --- View --------------------------------------------------------------------

int TZelkExplorerListView::ViewStyle() const
{
    return FViewStyle;
}

void TZelkExplorerListView::SetViewStyle(int style)
{
    if (style < 0 || style >= ZelkListViewStyleCount || style == FViewStyle)
        return;
    FViewStyle = style;
    ApplyViewStyle();
}

void TZelkExplorerListView::ApplyViewStyle()
{
    QAbstractItemView* before = FStack->currentWidget() ? CurrentView() : nullptr;
    const QModelIndex current = FDetailsView->selectionModel()->currentIndex();
    FModel->SetThumbnailsShown(FViewStyle == lvsThumbnail);
    if (FViewStyle == lvsReport) {
        // Selections made in the icon styles cover the name only.
        QItemSelectionModel* selection = FDetailsView->selectionModel();
        const QItemSelection selected = selection->selection();
        if (!selected.isEmpty())
            selection->select(selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        FStack->setCurrentWidget(FDetailsView);
    } else {
        const TIconsLayout layout = IconsLayoutOf(FViewStyle);
        FIconsDelegate->SetLayout(layout.Delegate);
        FIconsDelegate->SetCellSize(layout.Grid - QSize(4, 4));
        FIconsView->setTextElideMode(layout.Delegate == TZelkResultsDelegate::dlRow ? Qt::ElideMiddle
                                                                                     : Qt::ElideRight);
        FIconsView->setFlow(layout.Flow);
        FIconsView->setWrapping(true);
        FIconsView->setIconSize(QSize(layout.IconEdge, layout.IconEdge));
        FIconsView->setGridSize(layout.Grid);
        FIconsView->setWordWrap(layout.Delegate != TZelkResultsDelegate::dlRow);
        FIconsView->doItemsLayout();
        FStack->setCurrentWidget(FIconsView);
    }
    QAbstractItemView* after = CurrentView();
    if (current.isValid())
        after->scrollTo(current);
    if (before && before->hasFocus())
        after->setFocus();
}

bool TZelkExplorerListView::GridLines() const
{
    return FDetailsView->showGrid();
}

void TZelkExplorerListView::SetGridLines(bool on)
{
    FDetailsView->setShowGrid(on);
}

bool TZelkExplorerListView::AutoSort() const
{
    return FAutoSort;
}

void TZelkExplorerListView::SetAutoSort(bool on)
{
    FAutoSort = on;
}

void TZelkExplorerListView::Refresh()
{
    CurrentView()->viewport()->update();
}

// --- Columns -----------------------------------------------------------------

bool TZelkExplorerListView::IsColumnVisible(int column) const
{
    return column >= 0 && column < ZelkResultColumnCount && !FDetailsView->isColumnHidden(column);
}

void TZelkExplorerListView::SetColumnVisible(int column, bool visible)
{
    if (column <= rcName || column >= ZelkResultColumnCount || IsColumnVisible(column) == visible)
        return;
    FDetailsView->setColumnHidden(column, !visible);
    if (visible && FDetailsView->columnWidth(column) <= 0)
        FDetailsView->setColumnWidth(column, InitialWidth(column));
    for (QAction* action : FColumnMenu->actions())
        if (action->data().toInt() == column && action->isChecked() != visible)
            action->setChecked(visible);
}

QMenu* TZelkExplorerListView::ColumnMenu() const
{
    return FColumnMenu;
}

// --- Sorting -----------------------------------------------------------------

void TZelkExplorerListView::ArrangeByMenuTag(int tag)
{
    const int column = tag == FolderMenuTag ? int(rcLocation) : tag;
    for (int other = 0; other < ZelkResultColumnCount; ++other)
        if (other != column)
            FSortDirections[other] = sdNone;
    if (column >= 0 && column < ZelkResultColumnCount)
        FSortDirections[column] = FSortDirections[column] == sdDescending ? sdAscending : sdDescending;
    SortItems();
}

void TZelkExplorerListView::ClickColumn(int column)
{
    if (column < 0 || column >= ZelkResultColumnCount)
        return;
    const TZelkSortDirection was = FSortDirections[column];
    for (int other = 0; other < ZelkResultColumnCount; ++other)
        FSortDirections[other] = sdNone;
    FSortDirections[column] = was == sdAscending ? sdDescending : sdAscending;
    SortItems();
    emit ColumnClicked(column);
}

TZelkSortDirection TZelkExplorerListView::SortDirection(int column) const
{
    return column >= 0 && column < ZelkResultColumnCount ? FSortDirections[column] : sdNone;
}

int TZelkExplorerListView::SortColumn() const
{
    for (int column = 0; column < ZelkResultColumnCount; ++column)
        if (FSortDirections[column] != sdNone)
            return column;
    return -1;
}

void TZelkExplorerListView::SortItems()
{
    const int column = SortColumn();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FModel->SortBy(column, SortDirection(column));
    QApplication::restoreOverrideCursor();
    UpdateSortIndicator();
}

void TZelkExplorerListView::UpdateSortIndicator()
{
    const int column = SortColumn();
    QHeaderView* header = FDetailsView->horizontalHeader();
    if (column < 0)
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(column, SortDirection(column) == sdAscending ? Qt::AscendingOrder
                                                                               : Qt::DescendingOrder);
}

// --- Parts -------------------------------------------------------------------

TZelkResultsModel* TZelkExplorerListView::Model() const
{
    return FModel;
}

QTableView* TZelkExplorerListView::DetailsView() const
{
    return FDetailsView;
}

QListView* TZelkExplorerListView::IconsView() const
{
    return FIconsView;
}

QAbstractItemView* TZelkExplorerListView::CurrentView() const
{
    return FViewStyle == lvsReport ? static_cast<QAbstractItemView*>(FDetailsView)
                                   : static_cast<QAbstractItemView*>(FIconsView);
}
