/*
 * Sets the preview pane under the results list in a vertical splitter and keeps the pane on the
 * list's current item. The constructor wires the toggle action, splitter drags, line activation
 * and the list's selection and model signals to FollowCurrentItem. FPaneHeight keeps the pane's
 * height across drags, hiding and the settings. LoadSettings checks the toggle, and that signal is
 * what shows the pane.
 */
#include "ZelkPreviewController.h"

#include "main_window/results/ZelkExplorerListView.h"
#include "ZelkLineOpener.h"
#include "ZelkPreviewPane.h"

#include "settings/SettingsKeys.h"
#include "settings/ZelkAppSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// Also the lowest saved height accepted, and the basis of the smallest splitter size used when the
// pane is shown.
constexpr int MinPaneHeight = 40;

}  // namespace

TZelkPreviewController::TZelkPreviewController(TZelkExplorerListView* List, QMenu* ViewMenu, TQuerySource CurrentQuery,
                                               QObject* Parent)
    : QObject(Parent), FList(List), FCurrentQuery(std::move(CurrentQuery)) {
  QWidget* Holder = List->parentWidget();
  FSplitter = new QSplitter(Qt::Vertical, Holder);
  FSplitter->setObjectName(QStringLiteral("Splitter_Preview"));
  FSplitter->setChildrenCollapsible(false);
  FSplitter->setHandleWidth(3);
  // replaceWidget returns the layout item that held the list, and only that item is deleted.
  // addWidget then moves the list into the splitter.
  if (QLayout* Layout = Holder->layout()) delete Layout->replaceWidget(List, FSplitter);
  FSplitter->addWidget(List);
  FPane = new TZelkPreviewPane(FSplitter);
  FPane->setMinimumHeight(MinPaneHeight);
  FSplitter->addWidget(FPane);
  // When the window is resized, the list takes the extra space and the pane keeps its height.
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setStretchFactor(1, 0);
  FPane->hide();

  FToggle = new QAction(QStringLiteral("预览窗格(&P)"), this);
  FToggle->setObjectName(QStringLiteral("MenuItem_Preview"));
  FToggle->setCheckable(true);
  FToggle->setShortcut(QKeySequence(Qt::Key_F3));
  FToggle->setShortcutContext(Qt::WindowShortcut);
  ViewMenu->addSeparator();
  ViewMenu->addAction(FToggle);
  // The shortcut works while the menu bar is closed too.
  if (QWidget* Window = List->window()) Window->addAction(FToggle);
  connect(FToggle, &QAction::toggled, this, &TZelkPreviewController::SetPaneVisible);

  connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
    // The height is taken only while the pane is shown, so a hidden pane's size of zero never
    // overwrites the remembered height.
    if (FPane->isVisible()) FPaneHeight = FSplitter->sizes().value(1, FPaneHeight);
  });

  FOpenLine = [this](const QString& Path, quint64 Line) {
    // FList is a QPointer, so nothing is opened once the list has been destroyed.
    if (FList) ZelkOpenAtLine(Path, Line, FList->ShellActions());
  };
  connect(FPane, &TZelkPreviewPane::LineActivated, this,
          [this](const QString& Path, quint64 Line) { FOpenLine(Path, Line); });

  // Both views of the list share the details view's selection model.
  QItemSelectionModel* Selection = List->DetailsView()->selectionModel();
  // A new current item always reads the file again, even when it has the same path.
  connect(Selection, &QItemSelectionModel::currentChanged, this, [this] { FollowCurrentItem(true); });
  // A cleared list, or the current row dropped as vanished, may leave no
  // current item without telling so.
  QAbstractItemModel* Model = List->DetailsView()->model();
  // Force is false here, so the pane is read again only when the current path really differs, or
  // is cleared when there is none.
  connect(Model, &QAbstractItemModel::modelReset, this, [this] { FollowCurrentItem(false); });
  connect(Model, &QAbstractItemModel::rowsRemoved, this, [this] { FollowCurrentItem(false); });
}

void TZelkPreviewController::SetDocumentSources(zelk::TDocumentSourceFactory Sources) {
  FPane->SetDocumentSources(std::move(Sources));
}

void TZelkPreviewController::LoadSettings(const TZelkAppModule& Module) {
  // Saved heights below the minimum are raised to it, for example 10 becomes 40.
  FPaneHeight = std::max(MinPaneHeight, Module.ReadInteger(SettingsKeys::PreviewSplitter, FPaneHeight));
  FToggle->setChecked(Module.ReadBool(SettingsKeys::PreviewVisible, false));
}

void TZelkPreviewController::SaveSettings(TZelkAppModule& Module) const {
  Module.WriteBool(SettingsKeys::PreviewVisible, FToggle->isChecked());
  Module.WriteInteger(SettingsKeys::PreviewSplitter, FPaneHeight);
}

void TZelkPreviewController::SetPaneVisible(bool Visible) {
  // Keeps the action in step when this is called directly. The toggled signal re-enters this
  // method, and the check below then ends the outer call.
  if (FToggle->isChecked() != Visible) FToggle->setChecked(Visible);
  // isVisibleTo judges the pane by its own state even before the window is shown, for example when
  // the settings are loaded.
  if (FPane->isVisibleTo(FSplitter) == Visible) return;
  if (!Visible) {
    // The height is saved before hiding, and the pane is cleared so a hidden pane holds no
    // content.
    FPaneHeight = FSplitter->sizes().value(1, FPaneHeight);
    FPane->hide();
    FPane->Clear();
    return;
  }
  FPane->show();
  // Leaves the list at least MinPaneHeight when the splitter is not laid out yet. With a height of
  // 100 and a pane of 200, the sizes are {80, 200}. With a height of 600, they are {400, 200}.
  const int Total = std::max(FSplitter->height(), FPaneHeight + MinPaneHeight * 2);
  FSplitter->setSizes({Total - FPaneHeight, FPaneHeight});
  FollowCurrentItem(true);
}

void TZelkPreviewController::FollowCurrentItem(bool Force) {
  if (!FList || !FPane->isVisibleTo(FSplitter)) return;
  const QModelIndex Current = FList->DetailsView()->selectionModel()->currentIndex();
  const QString Path = Current.isValid() ? FList->PathAt(Current.row()) : QString();
  if (Path.isEmpty()) {
    if (!FPane->Path().isEmpty()) FPane->Clear();
    return;
  }
  if (!Force && Path == FPane->Path()) return;
  // The query is fetched anew for each read. Without a source, the default query has no phrase, so
  // only details are shown.
  FPane->ShowFile(Path, FCurrentQuery ? FCurrentQuery() : TZelkPreviewQuery());
}

#include "moc_ZelkPreviewController.cpp"
