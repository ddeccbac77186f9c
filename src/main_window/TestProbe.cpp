/*
 * Serializes what one window shows into JSON and writes it to the file named by ZELK_TEST_PROBE:
 * once after the window's first Show event and again after each SIGUSR1. The constructor creates a
 * nonblocking socket pair, publishes its write end in a global and installs a handler that only
 * writes one byte. A QSocketNotifier on the read end drains the pair on the UI thread and calls
 * WriteSnapshot. Snapshot collects the named widgets, focus, status panels, results list, preview,
 * menu bar, popup, modal dialog and clipboard through the JSON helpers. The global makes at most
 * one probe active at a time.
 */
#include "TestProbe.h"

#include "StatusProgress.h"
#include "results/ZelkExplorerListView.h"
#include "results/ZelkResultsModel.h"
#include "preview/ZelkPreviewPane.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Caps the rows serialized for the results list so a large result stays a small file. Rows past
// 400 show up only in "count".
constexpr int MaxListedRows = 400;

// Write end of the active probe's socket pair, or -1 when no probe is active. volatile
// sig_atomic_t lets the handler read it whole.
volatile sig_atomic_t GProbeWriteFd = -1;

// Runs in signal context, so it calls only write. It restores errno so the interrupted code sees
// its own value. A full nonblocking pair just drops the byte, while earlier pending bytes still
// wake the notifier.
extern "C" void WriteProbeByte(int) {
  const int SavedErrno = errno;
  const int Fd = GProbeWriteFd;
  if (Fd >= 0) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(Fd, &Byte, 1);
  }
  errno = SavedErrno;
}

// Reports [x, y, width, height] with the corner in global screen coordinates, so the reader can
// match them against real input positions.
QJsonArray RectJson(const QWidget* Widget) {
  const QPoint TopLeft = Widget->mapToGlobal(QPoint(0, 0));
  return {TopLeft.x(), TopLeft.y(), Widget->width(), Widget->height()};
}

// Shown on the screen: visible and not entirely clipped by its parents.
bool ShownOnScreen(const QWidget* Widget) { return Widget->isVisible() && !Widget->visibleRegion().isEmpty(); }

QJsonObject WidgetJson(const QWidget* Widget) {
  QJsonObject Json;
  Json[QStringLiteral("class")] = QString::fromLatin1(Widget->metaObject()->className());
  Json[QStringLiteral("visible")] = ShownOnScreen(Widget);
  Json[QStringLiteral("enabled")] = Widget->isEnabled();
  Json[QStringLiteral("focus")] = Widget->hasFocus();
  Json[QStringLiteral("rect")] = RectJson(Widget);
  Json[QStringLiteral("style")] = Widget->styleSheet();
  // Only the first matching cast applies. QComboBox is tested before QLineEdit because an editable
  // combo owns a line edit. QDateTimeEdit is not a QLineEdit, so it needs its own branch.
  if (const auto* Combo = qobject_cast<const QComboBox*>(Widget)) {
    Json[QStringLiteral("text")] = Combo->currentText();
    QJsonArray Items;
    for (int I = 0; I < Combo->count(); ++I) Items.append(Combo->itemText(I));
    Json[QStringLiteral("items")] = Items;
    // An editable combo's focus usually sits in its inner line edit, so focus on either counts for
    // the combo.
    if (Combo->lineEdit()) Json[QStringLiteral("focus")] = Combo->hasFocus() || Combo->lineEdit()->hasFocus();
  } else if (const auto* Edit = qobject_cast<const QLineEdit*>(Widget)) {
    Json[QStringLiteral("text")] = Edit->text();
  } else if (const auto* Date = qobject_cast<const QDateTimeEdit*>(Widget)) {
    Json[QStringLiteral("text")] = Date->text();
  } else if (const auto* Button = qobject_cast<const QAbstractButton*>(Widget)) {
    Json[QStringLiteral("text")] = Button->text();
    Json[QStringLiteral("checked")] = Button->isChecked();
  } else if (const auto* Label = qobject_cast<const QLabel*>(Widget)) {
    Json[QStringLiteral("text")] = Label->text();
  }
  return Json;
}

// Separators are skipped, so item positions count real actions only. Submenus are listed as a
// single item, not descended into.
QJsonArray MenuJson(const QMenu* Menu) {
  QJsonArray Items;
  for (const QAction* Action : Menu->actions()) {
    if (Action->isSeparator()) continue;
    QJsonObject Item;
    Item[QStringLiteral("text")] = Action->text();
    Item[QStringLiteral("name")] = Action->objectName();
    Item[QStringLiteral("enabled")] = Action->isEnabled();
    Item[QStringLiteral("checked")] = Action->isChecked();
    Item[QStringLiteral("shortcut")] = Action->shortcut().toString();
    Items.append(Item);
  }
  return Items;
}

QJsonObject ListJson(const TZelkExplorerListView* List) {
  QJsonObject Json;
  // Rows and cells come from whichever view is current, so they follow the view style.
  const QAbstractItemModel* Model = List->CurrentView()->model();
  Json[QStringLiteral("count")] = List->Count();
  Json[QStringLiteral("viewStyle")] = List->ViewStyle();
  Json[QStringLiteral("sortColumn")] = List->SortColumn();
  // Sort state is always read from the details view's header, even when another view is shown.
  const QHeaderView* Header = List->DetailsView()->horizontalHeader();
  Json[QStringLiteral("sortIndicatorShown")] = Header->isSortIndicatorShown();
  Json[QStringLiteral("sortIndicatorSection")] = Header->sortIndicatorSection();
  Json[QStringLiteral("sortDescending")] = Header->sortIndicatorOrder() == Qt::DescendingOrder;
  QJsonArray Columns;
  for (int Column = 0; Column < Model->columnCount(); ++Column) {
    QJsonObject Item;
    Item[QStringLiteral("title")] = Model->headerData(Column, Qt::Horizontal).toString();
    Item[QStringLiteral("visible")] = !Header->isSectionHidden(Column);
    const int Left = Header->sectionViewportPosition(Column);
    // A column counts as shown only if it fits wholly inside the viewport. For example, Left 300
    // plus a section size of 120 exceeds a 400-wide viewport, so it is not shown.
    Item[QStringLiteral("shown")] = !Header->isSectionHidden(Column) && Left >= 0 &&
                                    Left + Header->sectionSize(Column) <= Header->viewport()->width();
    const QPoint TopLeft = Header->viewport()->mapToGlobal(QPoint(Left, 0));
    Item[QStringLiteral("rect")] = QJsonArray{TopLeft.x(), TopLeft.y(), Header->sectionSize(Column), Header->height()};
    Columns.append(Item);
  }
  Json[QStringLiteral("columns")] = Columns;
  QJsonArray Rows;
  // Only the first 400 model rows are written.
  const int Shown = qMin(Model->rowCount(), MaxListedRows);
  for (int Row = 0; Row < Shown; ++Row) {
    QJsonArray Cells;
    for (int Column = 0; Column < Model->columnCount(); ++Column)
      Cells.append(Model->index(Row, Column).data().toString());
    QJsonObject Item;
    Item[QStringLiteral("path")] = List->PathAt(Row);
    Item[QStringLiteral("cells")] = Cells;
    Item[QStringLiteral("selected")] =
        List->CurrentView()->selectionModel() && List->CurrentView()->selectionModel()->isRowSelected(Row);
    // visualRect is relative to the viewport. Rows scrolled out of sight get rectangles outside
    // the "viewport" entry, which the reader compares against.
    const QRect Visual = List->CurrentView()->visualRect(Model->index(Row, 0));
    const QPoint TopLeft = List->CurrentView()->viewport()->mapToGlobal(Visual.topLeft());
    Item[QStringLiteral("rect")] = QJsonArray{TopLeft.x(), TopLeft.y(), Visual.width(), Visual.height()};
    Rows.append(Item);
  }
  Json[QStringLiteral("rows")] = Rows;
  // An invalid current index yields -1.
  Json[QStringLiteral("currentRow")] = List->CurrentView()->currentIndex().row();
  const QWidget* Viewport = List->CurrentView()->viewport();
  const QPoint ViewportTopLeft = Viewport->mapToGlobal(QPoint(0, 0));
  Json[QStringLiteral("viewport")] =
      QJsonArray{ViewportTopLeft.x(), ViewportTopLeft.y(), Viewport->width(), Viewport->height()};
  // Written only when IconsView returns a view.
  if (const auto* Icons = List->IconsView())
    Json[QStringLiteral("gridSize")] = QJsonArray{Icons->gridSize().width(), Icons->gridSize().height()};
  return Json;
}

}  // namespace

// The file name is read once here. An empty name, or a handler already claimed by another probe,
// leaves FNotifier null and the probe inactive.
TTestProbe::TTestProbe(QWidget* Window) : FWindow(Window), FFile(qEnvironmentVariable("ZELK_TEST_PROBE")) {
  if (FFile.isEmpty() || GProbeWriteFd >= 0) return;
  // The nonblocking mode keeps the handler's write and the drain loop from ever blocking.
  // SOCK_CLOEXEC keeps both ends out of child processes.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FPipe) != 0) return;
  FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TTestProbe::HandleSignalByte);
  // Publishing the write end before sigaction means the handler has a descriptor from its first
  // call.
  GProbeWriteFd = FPipe[1];
  struct sigaction Action {};
  Action.sa_handler = WriteProbeByte;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &Action, &FOldUsr1);
  // The filter exists only to catch the window's Show event for the first snapshot.
  if (FWindow) FWindow->installEventFilter(this);
  // When rows last reached the results list: a benchmark times a search from
  // its key press to its rows on the same clock.
  if (auto* List = FWindow ? FWindow->findChild<TZelkExplorerListView*>() : nullptr)
    connect(List->Model(), &QAbstractItemModel::rowsInserted, this, [this] {
      // Seconds on the steady clock as a double. Each insertion overwrites it, so it holds the
      // latest one.
      FRowsAddedAt = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    });
}

TTestProbe::~TTestProbe() {
  // Without a notifier no handler was installed, so only open descriptors need closing.
  if (!FNotifier) {
    for (int Fd : FPipe)
      if (Fd >= 0) ::close(Fd);
    return;
  }
  ::sigaction(SIGUSR1, &FOldUsr1, nullptr);
  GProbeWriteFd = -1;
  delete FNotifier;
  ::close(FPipe[0]);
  ::close(FPipe[1]);
}

bool TTestProbe::eventFilter(QObject* Watched, QEvent* Event) {
  // The first snapshot tells the reader that the window is up and the
  // signal handler is in place.
  if (Watched == FWindow && Event->type() == QEvent::Show && !FWrittenOnShow) {
    // The flag limits the automatic snapshot to the first Show. A zero-delay timer defers the
    // write until the show has been processed.
    FWrittenOnShow = true;
    QTimer::singleShot(0, this, &TTestProbe::WriteSnapshot);
  }
  return QObject::eventFilter(Watched, Event);
}

void TTestProbe::HandleSignalByte() {
  char Buffer[64];
  // Reading until empty merges several queued signals into one snapshot and keeps the notifier
  // from firing again for stale bytes.
  while (::read(FPipe[0], Buffer, sizeof Buffer) > 0) {
  }
  WriteSnapshot();
}

QJsonObject TTestProbe::Snapshot() const {
  QJsonObject Json;
  // A destroyed window gives an empty object.
  if (!FWindow) return Json;
  Json[QStringLiteral("title")] = FWindow->windowTitle();
  Json[QStringLiteral("rect")] = RectJson(FWindow);
  // Kept as a string so the whole integer survives JSON's double-precision numbers.
  Json[QStringLiteral("winId")] = QString::number(FWindow->winId());

  QJsonObject Widgets;
  for (const QWidget* Widget : FWindow->findChildren<QWidget*>()) {
    // Names starting with "qt_" are skipped as Qt's own. Two widgets with the same name leave only
    // the later one in the object.
    if (!Widget->objectName().isEmpty() && !Widget->objectName().startsWith(QLatin1String("qt_")))
      Widgets[Widget->objectName()] = WidgetJson(Widget);
  }
  Json[QStringLiteral("widgets")] = Widgets;

  QJsonObject Focus;
  if (const QWidget* Focused = QApplication::focusWidget()) {
    Focus[QStringLiteral("class")] = QString::fromLatin1(Focused->metaObject()->className());
    Focus[QStringLiteral("visible")] = ShownOnScreen(Focused);
    // The nearest named widget: a combo box's line edit names its combo.
    const QWidget* Named = Focused;
    // Climbs to the nearest ancestor with a usable name, or null if none has one.
    while (Named && (Named->objectName().isEmpty() || Named->objectName().startsWith(QLatin1String("qt_"))))
      Named = Named->parentWidget();
    Focus[QStringLiteral("name")] = Named ? Named->objectName() : QString();
  }
  Json[QStringLiteral("focus")] = Focus;

  if (const auto* Status = FWindow->findChild<TStatusProgress*>()) {
    QJsonArray Panels;
    for (int I = 0; I < TStatusProgress::PanelCount; ++I) Panels.append(Status->PanelText(I));
    Json[QStringLiteral("status")] = Panels;
  }
  if (const auto* List = FWindow->findChild<TZelkExplorerListView*>()) {
    QJsonObject ListObject = ListJson(List);
    ListObject[QStringLiteral("rowsAddedAt")] = FRowsAddedAt;
    Json[QStringLiteral("list")] = ListObject;
  }
  if (const auto* Preview = FWindow->findChild<TZelkPreviewPane*>())
    Json[QStringLiteral("preview")] = Preview->isVisible() ? Preview->PlainText() : QString();
  if (const auto* Bar = FWindow->findChild<QMenuBar*>()) {
    QJsonArray Menus;
    for (const QAction* Action : Bar->actions()) {
      QJsonObject Menu;
      Menu[QStringLiteral("text")] = Action->text();
      if (Action->menu()) Menu[QStringLiteral("items")] = MenuJson(Action->menu());
      // actionGeometry takes a non-const pointer, although it only reads the action.
      const QRect Rect = Bar->actionGeometry(const_cast<QAction*>(Action));
      const QPoint TopLeft = Bar->mapToGlobal(Rect.topLeft());
      Menu[QStringLiteral("rect")] = QJsonArray{TopLeft.x(), TopLeft.y(), Rect.width(), Rect.height()};
      Menus.append(Menu);
    }
    Json[QStringLiteral("menuBar")] = Menus;
  }
  if (const QWidget* Popup = QApplication::activePopupWidget()) {
    QJsonObject PopupJson;
    PopupJson[QStringLiteral("class")] = QString::fromLatin1(Popup->metaObject()->className());
    PopupJson[QStringLiteral("rect")] = RectJson(Popup);
    if (const auto* Menu = qobject_cast<const QMenu*>(Popup))
      PopupJson[QStringLiteral("items")] = MenuJson(Menu);
    else if (const auto* View = qobject_cast<const QAbstractItemView*>(Popup)) {
      QJsonArray Rows;
      // All rows of column 0 are written, without the 400-row cap.
      for (int Row = 0; View->model() && Row < View->model()->rowCount(); ++Row)
        Rows.append(View->model()->index(Row, 0).data().toString());
      PopupJson[QStringLiteral("rows")] = Rows;
    }
    Json[QStringLiteral("popup")] = PopupJson;
  }
  // The main window itself never counts as the modal dialog.
  if (const QWidget* Modal = QApplication::activeModalWidget(); Modal && Modal != FWindow) {
    QJsonObject ModalJson;
    ModalJson[QStringLiteral("class")] = QString::fromLatin1(Modal->metaObject()->className());
    ModalJson[QStringLiteral("title")] = Modal->windowTitle();
    if (const auto* Box = qobject_cast<const QMessageBox*>(Modal)) ModalJson[QStringLiteral("text")] = Box->text();
    Json[QStringLiteral("modal")] = ModalJson;
  }
  if (const QClipboard* Clipboard = QGuiApplication::clipboard()) Json[QStringLiteral("clipboard")] = Clipboard->text();
  return Json;
}

void TTestProbe::WriteSnapshot() const {
  // QSaveFile writes to a temporary file and replaces the target on commit. If opening fails, the
  // snapshot is skipped silently.
  QSaveFile File(FFile);
  if (!File.open(QIODevice::WriteOnly)) return;
  File.write(QJsonDocument(Snapshot()).toJson(QJsonDocument::Compact));
  File.commit();
}

#include "moc_TestProbe.cpp"
