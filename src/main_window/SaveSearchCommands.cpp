/*
 * Implements the save and open commands. Saving copies the list's rows, its visible columns and
 * the window's fields into a request that StartWriteResults writes on a worker; FSaveWatcher
 * reports progress and the final error string. Opening reads the file through QtConcurrent and
 * FOpenWatcher, then shows it with the window's ShowSearch. One save and one open can run at a
 * time. An opened search that arrives during a running search waits in FPendingSearch until the
 * queued SearchEnded handler shows it.
 */
#include "SaveSearchCommands.h"

#include "SearchController.h"
#include "resultdata/SearchFields.h"
#include "StatusProgress.h"
#include "ZelkSearchMain.h"
#include "results/ZelkExplorerListView.h"
#include "results/ZelkResultsModel.h"

#include "savedsearch/ZelkResultsExport.h"
#include "settings/GlobalFuncs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

namespace {

using namespace zelk::saved;

const QString SaveCaption = QStringLiteral("保存搜索");
const QString OpenCaption = QStringLiteral("打开搜索");
const QString OpenFilters = QStringLiteral("搜索文件 (*.zelksearch);;所有文件 (*)");
// The suffix that the chosen filter names ("搜索文件 (*.zelksearch)" gives
// "zelksearch").
QString SuffixOfFilter(const QString& Filter) {
  const qsizetype Star = Filter.indexOf(QLatin1String("*."));
  const qsizetype Close = Filter.indexOf(u')', Star);
  // For "搜索文件 (*.zelksearch)", Star points at "*." and Close at the following ')', so the text
  // between them is "zelksearch". "所有文件 (*)" has no "*." and gives an empty suffix.
  return Star < 0 || Close < 0 ? QString() : Filter.mid(Star + 2, Close - Star - 2);
}

// The name with the filter's suffix when it names none of the three formats.
QString WithSuffix(const QString& FileName, const QString& Filter) {
  // The suffix is compared in lower case, so "A.CSV" is kept as it is. With the CSV filter,
  // "results" becomes "results.csv", and "a.dat" becomes "a.dat.csv".
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  if (Suffix == QLatin1String(SearchFileSuffix) || Suffix == QLatin1String("csv") || Suffix == QLatin1String("txt"))
    return FileName;
  const QString FilterSuffix = SuffixOfFilter(Filter);
  return FilterSuffix.isEmpty() ? FileName : FileName + u'.' + FilterSuffix;
}

std::vector<int> SelectedRows(const TZelkExplorerListView* List) {
  // Flattens the selection ranges into row numbers. Several ranges can cover the same row, for
  // example across columns, so sort and unique leave each row once, in ascending order.
  std::vector<int> Rows;
  for (const QItemSelectionRange& Range : List->DetailsView()->selectionModel()->selection())
    for (int Row = Range.top(); Row <= Range.bottom(); ++Row) Rows.push_back(Row);
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  return Rows;
}

// The columns the details view shows, in the order it shows them.
std::vector<int> VisibleColumns(const TZelkExplorerListView* List) {
  const QHeaderView* Header = List->DetailsView()->horizontalHeader();
  std::vector<int> Columns;
  // The visual positions are walked in order and mapped to logical columns, so a moved column is
  // written where the user sees it. Hidden columns and columns outside the model's count are
  // skipped.
  for (int Visual = 0; Visual < Header->count(); ++Visual) {
    const int Column = Header->logicalIndex(Visual);
    if (Column >= 0 && Column < ZelkResultColumnCount && !Header->isSectionHidden(Column)) Columns.push_back(Column);
  }
  return Columns;
}

}  // namespace

TSaveSearchDialogs TSaveSearchDialogs::Platform() {
  TSaveSearchDialogs Dialogs;
  Dialogs.SaveFileName = [](QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filters,
                            QString* SelectedFilter) {
    return QFileDialog::getSaveFileName(Parent, Caption, Folder, Filters, SelectedFilter);
  };
  Dialogs.OpenFileName = [](QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filters) {
    return QFileDialog::getOpenFileName(Parent, Caption, Folder, Filters);
  };
  Dialogs.SelectionChoice = [](QWidget* Parent, int SelectedCount) {
    QMessageBox Box(QMessageBox::Question, SaveCaption,
                    QStringLiteral("选定了 %1 个对象. 要保存哪些结果?").arg(SelectedCount), QMessageBox::NoButton,
                    Parent);
    QPushButton* Selection = Box.addButton(QStringLiteral("只保存选定的项目"), QMessageBox::AcceptRole);
    QPushButton* All = Box.addButton(QStringLiteral("保存全部结果"), QMessageBox::AcceptRole);
    Box.addButton(QMessageBox::Cancel);
    Box.setDefaultButton(Selection);
    Box.exec();
    // Selection gives 1, All gives 0, and Cancel or closing the box gives -1, as SelectionChoice
    // promises.
    return Box.clickedButton() == Selection ? 1 : Box.clickedButton() == All ? 0 : -1;
  };
  Dialogs.ShowError = [](QWidget* Parent, const QString& Text) {
    QMessageBox::warning(Parent, TForm_SearchMain::ApplicationTitle, Text);
  };
  return Dialogs;
}

TSaveSearchCommands::TSaveSearchCommands(TSaveSearchWindow Window, QObject* Parent)
    : QObject(Parent), FWindow(std::move(Window)), FDialogs(TSaveSearchDialogs::Platform()) {
  setObjectName(QStringLiteral("SaveSearchCommands"));
  MenuItem_OpenSearch = new QAction(QStringLiteral("打开搜索(&O)..."), FWindow.Window);
  MenuItem_OpenSearch->setObjectName(QStringLiteral("MenuItem_OpenSearch"));
  MenuItem_OpenSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Putting the item before SaveItem places 打开搜索 directly above 保存搜索 in the file menu.
  FWindow.FileMenu->insertAction(FWindow.SaveItem, MenuItem_OpenSearch);
  connect(MenuItem_OpenSearch, &QAction::triggered, this, &TSaveSearchCommands::OpenSearch);
  connect(FWindow.SaveItem, &QAction::triggered, this, &TSaveSearchCommands::SaveSearch);
  connect(FWindow.PopupSaveItem, &QAction::triggered, this, &TSaveSearchCommands::SaveSearch);

  // The button is a child of the status bar and stays hidden until SaveTo places it over panel 1.
  FCancelButton = new QPushButton(QStringLiteral("取消"), FWindow.Status);
  FCancelButton->setObjectName(QStringLiteral("Btn_CancelSave"));
  FCancelButton->setToolTip(QStringLiteral("取消保存"));
  FCancelButton->hide();
  connect(FCancelButton, &QPushButton::clicked, this, &TSaveSearchCommands::CancelSave);

  connect(&FSaveWatcher, &QFutureWatcher<QString>::progressValueChanged, this, &TSaveSearchCommands::OnSaveProgress);
  connect(&FSaveWatcher, &QFutureWatcher<QString>::finished, this, &TSaveSearchCommands::OnSaveFinished);
  connect(&FOpenWatcher, &QFutureWatcher<TSearchFileReadResult>::finished, this, &TSaveSearchCommands::OnOpenFinished);
  // Queued: the window handles the end of the search (buttons, status texts,
  // its last matches) before an opened search replaces what it shows.
  connect(FWindow.Controller, &TSearchController::SearchEnded, this, &TSaveSearchCommands::ShowPendingSearch,
          Qt::QueuedConnection);
}

TSaveSearchCommands::~TSaveSearchCommands() {
  // Disconnecting first keeps the finish handlers from running on a half-destroyed object while
  // the waits block. The save is cancelled, but a pending open is only waited for.
  FSaveWatcher.disconnect(this);
  FOpenWatcher.disconnect(this);
  FSaveWatcher.cancel();
  FSaveWatcher.waitForFinished();
  FOpenWatcher.waitForFinished();
}

QString TSaveSearchCommands::LastFolder() const {
  const TZelkAppModule* Module = FWindow.Settings;
  const QString Folder = Module ? Module->ReadString(SettingsKeys::SaveSearchLastFolder, QString()) : QString();
  // Falls back to the home folder when there are no settings, nothing is stored, or the stored
  // path is no longer a folder.
  return !Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder : QDir::homePath();
}

void TSaveSearchCommands::RememberFolder(const QString& FileName) {
  TZelkAppModule* Module = FWindow.Settings;
  if (!Module) return;
  try {
    // Stores the folder holding FileName, not the file itself.
    Module->WriteString(SettingsKeys::SaveSearchLastFolder, QFileInfo(FileName).absolutePath());
  } catch (const std::exception&) {
    // Only a convenience is lost.
  }
}

// --- Saving ------------------------------------------------------------------

bool TSaveSearchCommands::Saving() const { return FSaveWatcher.isRunning(); }

void TSaveSearchCommands::SaveSearch() {
  // A request made during a save only repeats the progress text; no dialog opens.
  if (Saving()) {
    FWindow.Status->SetPanelText(0,
                                 QStringLiteral("正在保存 %1, 请稍候...").arg(QDir::toNativeSeparators(FSaveFileName)));
    return;
  }
  bool SelectionOnly = false;
  const int Selected = int(SelectedRows(FWindow.List).size());
  // The question is asked only when two or more rows are selected; with one or none, every row is
  // saved.
  if (Selected > 1) {
    const int Choice = FDialogs.SelectionChoice(FWindow.Window, Selected);
    if (Choice < 0) return;
    SelectionOnly = Choice == 1;
  }
  // The dialog starts on the first filter, the search-file format, and writes back the chosen
  // filter for WithSuffix to use.
  QString Filter = SaveFilters.section(QStringLiteral(";;"), 0, 0);
  const QString Chosen = FDialogs.SaveFileName(FWindow.Window, SaveCaption, LastFolder(), SaveFilters, &Filter);
  if (Chosen.isEmpty()) return;
  const QString FileName = WithSuffix(Chosen, Filter);
  // The folder is remembered before the save begins, so it is kept even if the save fails.
  RememberFolder(FileName);
  SaveTo(FileName, SelectionOnly);
}

bool TSaveSearchCommands::SaveTo(const QString& FileName, bool SelectionOnly) {
  if (Saving()) return false;
  TZelkExplorerListView* List = FWindow.List;
  TExportRequest Request;
  Request.Format = FormatOfFileName(FileName);
  Request.FileName = FileName;
  // When SelectionOnly is false, Snapshot gets an empty row list, which is how the whole model is
  // asked for here.
  Request.Rows = List->Model()->Snapshot(SelectionOnly ? SelectedRows(List) : std::vector<int>{});
  Request.Columns = VisibleColumns(List);
  Request.Fields = FWindow.ReadFields();
  Request.SavedAt = QDateTime::currentDateTime();
  FSaveFileName = FileName;
  // The row count is clamped to INT_MAX because progress arrives as an int.
  FSaveRowCount = int(std::min<size_t>(Request.Rows->Count(), INT_MAX));
  FWindow.Status->SetPanelText(0, QStringLiteral("正在保存 %1...").arg(QDir::toNativeSeparators(FileName)));
  const QRect Panel = FWindow.Status->PanelRect(1);
  // The button is 58 pixels wide, its right edge 2 pixels inside panel 1, with a 1-pixel inset at
  // the top and bottom.
  FCancelButton->setGeometry(Panel.right() - 60, Panel.top() + 1, 58, Panel.height() - 2);
  FCancelButton->show();
  FCancelButton->raise();
  // The request is moved in, so the snapshot is not copied again for the worker.
  FSaveWatcher.setFuture(StartWriteResults(std::move(Request)));
  return true;
}

// Cancel only asks the worker to stop; OnSaveFinished reports the outcome once the future ends.
void TSaveSearchCommands::CancelSave() { FSaveWatcher.cancel(); }

void TSaveSearchCommands::OnSaveProgress(int RowsDone) {
  if (FSaveRowCount <= 0) return;
  // The product is computed in qint64: 30,000,000 rows times 100 would exceed INT_MAX. The earlier
  // return avoids dividing by a zero row count.
  FWindow.Status->SetPanelText(0, QStringLiteral("正在保存 %1... %2%")
                                      .arg(QDir::toNativeSeparators(FSaveFileName))
                                      .arg(qint64(RowsDone) * 100 / FSaveRowCount));
}

void TSaveSearchCommands::OnSaveFinished() {
  FCancelButton->hide();
  const QFuture<QString> Future = FSaveWatcher.future();
  // A cancelled future, or one without a result, yields the error "已取消". Otherwise the result is
  // the error text, which is empty on success.
  const QString Error = Future.isCanceled() || Future.resultCount() == 0 ? QStringLiteral("已取消") : Future.result();
  const QString Shown = QDir::toNativeSeparators(FSaveFileName);
  if (Error.isEmpty())
    FWindow.Status->SetPanelText(0, QStringLiteral("已保存到 %1.").arg(Shown));
  else if (Future.isCanceled())
    FWindow.Status->SetPanelText(0, QStringLiteral("保存已取消, 未写入 %1.").arg(Shown));
  else {
    FWindow.Status->SetPanelText(0, QStringLiteral("保存失败."));
    FDialogs.ShowError(FWindow.Window, QStringLiteral("无法保存搜索.\n%1").arg(Error));
  }
  // Emitted after the status text is set, and whatever the outcome, so a caller or test can wait
  // on it.
  emit SaveFinished(Error);
}

// --- Opening -----------------------------------------------------------------

void TSaveSearchCommands::OpenSearch() {
  const QString FileName = FDialogs.OpenFileName(FWindow.Window, OpenCaption, LastFolder(), OpenFilters);
  if (FileName.isEmpty()) return;
  RememberFolder(FileName);
  OpenFile(FileName);
}

void TSaveSearchCommands::OpenFile(const QString& FileName) {
  // A second open while a file is still being read is ignored without a message.
  if (FOpenWatcher.isRunning()) return;
  FOpenFileName = FileName;
  FWindow.Status->SetPanelText(0, QStringLiteral("正在打开 %1...").arg(QDir::toNativeSeparators(FileName)));
  // FileName is captured by value, so the worker touches no member state.
  FOpenWatcher.setFuture(QtConcurrent::run([FileName] { return ReadSearchFile(FileName); }));
}

void TSaveSearchCommands::OnOpenFinished() {
  TSearchFileReadResult Result = FOpenWatcher.result();
  // A null Search marks a failed read, and Result.Error says why. The window's contents are left
  // as they were.
  if (!Result.Search) {
    FWindow.Status->SetPanelText(0, QStringLiteral("无法打开搜索文件."));
    FDialogs.ShowError(
        FWindow.Window,
        QStringLiteral("无法打开搜索文件 %1.\n%2").arg(QDir::toNativeSeparators(FOpenFileName), Result.Error));
    emit OpenFinished(Result.Error);
    return;
  }
  // Held as a shared const pointer so that it can wait in FPendingSearch.
  ShowWhenIdle(std::make_shared<const TSavedSearch>(std::move(*Result.Search)));
}

void TSaveSearchCommands::ShowWhenIdle(std::shared_ptr<const TSavedSearch> Search) {
  // Stop only asks the search to end; the queued SearchEnded connection later calls
  // ShowPendingSearch.
  if (FWindow.Controller->Searching()) {
    // The running search ends first; its last matches would otherwise join
    // the opened results. ShowPendingSearch follows its end.
    FPendingSearch = std::move(Search);
    FWindow.Controller->Stop();
    return;
  }
  FWindow.ShowSearch(*Search);
  emit OpenFinished(QString());
}

void TSaveSearchCommands::ShowPendingSearch() {
  // exchange empties FPendingSearch before the search is shown, so a later SearchEnded does not
  // show it twice. If another search is running by then, ShowWhenIdle stops that one and waits
  // again.
  if (auto Pending = std::exchange(FPendingSearch, nullptr)) ShowWhenIdle(std::move(Pending));
}

#include "moc_SaveSearchCommands.cpp"
