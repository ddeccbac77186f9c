#include "SaveSearchCommands.h"

#include "SearchController.h"
#include "StatusProgress.h"
#include "StatusTexts.h"
#include "ZelkSearchMain.h"
#include "results/ZelkExplorerListView.h"
#include "results/ZelkResultsModel.h"

#include "savedsearch/ZelkResultsExport.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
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
  return Star < 0 || Close < 0 ? QString() : Filter.mid(Star + 2, Close - Star - 2);
}

// The name with the filter's suffix when it names none of the three formats.
QString WithSuffix(const QString& FileName, const QString& Filter) {
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  if (Suffix == QLatin1String(SearchFileSuffix) || Suffix == QLatin1String("csv") || Suffix == QLatin1String("txt"))
    return FileName;
  const QString FilterSuffix = SuffixOfFilter(Filter);
  return FilterSuffix.isEmpty() ? FileName : FileName + u'.' + FilterSuffix;
}

Qt::CheckState CheckStateOf(TTriState State) {
  switch (State) {
    case TTriState::Unchecked: return Qt::Unchecked;
    case TTriState::Checked: return Qt::Checked;
    case TTriState::Grayed: break;
  }
  return Qt::PartiallyChecked;
}

std::vector<int> SelectedRows(const TZelkExplorerListView* List) {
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
    return Box.clickedButton() == Selection ? 1 : Box.clickedButton() == All ? 0 : -1;
  };
  Dialogs.ShowError = [](QWidget* Parent, const QString& Text) {
    QMessageBox::warning(Parent, TForm_SearchMain::ApplicationTitle, Text);
  };
  return Dialogs;
}

TSaveSearchCommands::TSaveSearchCommands(TForm_SearchMain* Form)
    : QObject(Form), FForm(Form), FDialogs(TSaveSearchDialogs::Platform()) {
  setObjectName(QStringLiteral("SaveSearchCommands"));
  MenuItem_OpenSearch = new QAction(QStringLiteral("打开搜索(&O)..."), Form);
  MenuItem_OpenSearch->setObjectName(QStringLiteral("MenuItem_OpenSearch"));
  MenuItem_OpenSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Form->MenuItem_File->insertAction(Form->MenuItem_SaveSearch, MenuItem_OpenSearch);
  connect(MenuItem_OpenSearch, &QAction::triggered, this, &TSaveSearchCommands::OpenSearch);
  connect(Form->MenuItem_SaveSearch, &QAction::triggered, this, &TSaveSearchCommands::SaveSearch);
  connect(Form->MenuItem_Save, &QAction::triggered, this, &TSaveSearchCommands::SaveSearch);

  FCancelButton = new QPushButton(QStringLiteral("取消"), Form->Status_Progress);
  FCancelButton->setObjectName(QStringLiteral("Btn_CancelSave"));
  FCancelButton->setToolTip(QStringLiteral("取消保存"));
  FCancelButton->hide();
  connect(FCancelButton, &QPushButton::clicked, this, &TSaveSearchCommands::CancelSave);

  connect(&FSaveWatcher, &QFutureWatcher<QString>::progressValueChanged, this, &TSaveSearchCommands::OnSaveProgress);
  connect(&FSaveWatcher, &QFutureWatcher<QString>::finished, this, &TSaveSearchCommands::OnSaveFinished);
  connect(&FOpenWatcher, &QFutureWatcher<TSearchFileReadResult>::finished, this, &TSaveSearchCommands::OnOpenFinished);
}

TSaveSearchCommands::~TSaveSearchCommands() {
  FSaveWatcher.disconnect(this);
  FOpenWatcher.disconnect(this);
  FSaveWatcher.cancel();
  FSaveWatcher.waitForFinished();
  FOpenWatcher.waitForFinished();
}

QString TSaveSearchCommands::LastFolder() const {
  const TZelkAppModule* Module = GeneralSettings();
  const QString Folder = Module ? Module->ReadString(SettingsKeys::SaveSearchLastFolder, QString()) : QString();
  return !Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder : QDir::homePath();
}

void TSaveSearchCommands::RememberFolder(const QString& FileName) {
  TZelkAppModule* Module = GeneralSettings();
  if (!Module) return;
  try {
    Module->WriteString(SettingsKeys::SaveSearchLastFolder, QFileInfo(FileName).absolutePath());
  } catch (const std::exception&) {
    // Only a convenience is lost.
  }
}

// --- Saving ------------------------------------------------------------------

bool TSaveSearchCommands::Saving() const { return FSaveWatcher.isRunning(); }

void TSaveSearchCommands::SaveSearch() {
  if (Saving()) {
    FForm->Status_Progress->SetPanelText(
        0, QStringLiteral("正在保存 %1, 请稍候...").arg(QDir::toNativeSeparators(FSaveFileName)));
    return;
  }
  bool SelectionOnly = false;
  const int Selected = int(SelectedRows(FForm->List_Files).size());
  if (Selected > 1) {
    const int Choice = FDialogs.SelectionChoice(FForm, Selected);
    if (Choice < 0) return;
    SelectionOnly = Choice == 1;
  }
  QString Filter = SaveFilters.section(QStringLiteral(";;"), 0, 0);
  const QString Chosen = FDialogs.SaveFileName(FForm, SaveCaption, LastFolder(), SaveFilters, &Filter);
  if (Chosen.isEmpty()) return;
  const QString FileName = WithSuffix(Chosen, Filter);
  RememberFolder(FileName);
  SaveTo(FileName, SelectionOnly);
}

bool TSaveSearchCommands::SaveTo(const QString& FileName, bool SelectionOnly) {
  if (Saving()) return false;
  TZelkExplorerListView* List = FForm->List_Files;
  TExportRequest Request;
  Request.Format = FormatOfFileName(FileName);
  Request.FileName = FileName;
  Request.Rows = List->Model()->Snapshot(SelectionOnly ? SelectedRows(List) : std::vector<int>{});
  Request.Columns = VisibleColumns(List);
  Request.Fields = FForm->ReadSearchFields();
  Request.SavedAt = QDateTime::currentDateTime();
  FSaveFileName = FileName;
  FSaveRowCount = int(std::min<size_t>(Request.Rows->Count(), INT_MAX));
  FForm->Status_Progress->SetPanelText(0, QStringLiteral("正在保存 %1...").arg(QDir::toNativeSeparators(FileName)));
  const QRect Panel = FForm->Status_Progress->PanelRect(1);
  FCancelButton->setGeometry(Panel.right() - 60, Panel.top() + 1, 58, Panel.height() - 2);
  FCancelButton->show();
  FCancelButton->raise();
  FSaveWatcher.setFuture(StartWriteResults(std::move(Request)));
  return true;
}

void TSaveSearchCommands::CancelSave() { FSaveWatcher.cancel(); }

void TSaveSearchCommands::OnSaveProgress(int RowsDone) {
  if (FSaveRowCount <= 0) return;
  FForm->Status_Progress->SetPanelText(0, QStringLiteral("正在保存 %1... %2%")
                                              .arg(QDir::toNativeSeparators(FSaveFileName))
                                              .arg(qint64(RowsDone) * 100 / FSaveRowCount));
}

void TSaveSearchCommands::OnSaveFinished() {
  FCancelButton->hide();
  const QFuture<QString> Future = FSaveWatcher.future();
  const QString Error = Future.isCanceled() || Future.resultCount() == 0 ? QStringLiteral("已取消") : Future.result();
  const QString Shown = QDir::toNativeSeparators(FSaveFileName);
  if (Error.isEmpty())
    FForm->Status_Progress->SetPanelText(0, QStringLiteral("已保存到 %1.").arg(Shown));
  else if (Future.isCanceled())
    FForm->Status_Progress->SetPanelText(0, QStringLiteral("保存已取消, 未写入 %1.").arg(Shown));
  else {
    FForm->Status_Progress->SetPanelText(0, QStringLiteral("保存失败."));
    FDialogs.ShowError(FForm, QStringLiteral("无法保存搜索.\n%1").arg(Error));
  }
  emit SaveFinished(Error);
}

// --- Opening -----------------------------------------------------------------

void TSaveSearchCommands::OpenSearch() {
  const QString FileName = FDialogs.OpenFileName(FForm, OpenCaption, LastFolder(), OpenFilters);
  if (FileName.isEmpty()) return;
  RememberFolder(FileName);
  OpenFile(FileName);
}

void TSaveSearchCommands::OpenFile(const QString& FileName) {
  if (FOpenWatcher.isRunning()) return;
  FOpenFileName = FileName;
  FForm->Status_Progress->SetPanelText(0, QStringLiteral("正在打开 %1...").arg(QDir::toNativeSeparators(FileName)));
  FOpenWatcher.setFuture(QtConcurrent::run([FileName] { return ReadSearchFile(FileName); }));
}

void TSaveSearchCommands::OnOpenFinished() {
  TSearchFileReadResult Result = FOpenWatcher.result();
  if (!Result.Search) {
    FForm->Status_Progress->SetPanelText(0, QStringLiteral("无法打开搜索文件."));
    FDialogs.ShowError(
        FForm, QStringLiteral("无法打开搜索文件 %1.\n%2").arg(QDir::toNativeSeparators(FOpenFileName), Result.Error));
    emit OpenFinished(Result.Error);
    return;
  }
  ShowWhenIdle(std::make_shared<const TSavedSearch>(std::move(*Result.Search)));
}

void TSaveSearchCommands::ShowWhenIdle(std::shared_ptr<const TSavedSearch> Search) {
  zelk::TZelkFindFile* FindFile = FForm->FindFile();
  if (!FindFile->Searching()) {
    ShowSearch(*Search);
    return;
  }
  // The running search ends first; its finish notification would otherwise
  // move its last matches into the opened results. The window's finish
  // handler runs as usual, then the opened search is shown.
  FPendingSearch = std::move(Search);
  if (!FFinishHooked) {
    FFinishHooked = true;
    auto WindowHandler = FindFile->OnSearchFinish;
    FindFile->OnSearchFinish = [this, WindowHandler](zelk::TZelkFindFile* Sender) {
      WindowHandler(Sender);
      // Restored later: this handler must not replace itself while it runs.
      QTimer::singleShot(0, this, [this, WindowHandler] {
        FForm->FindFile()->OnSearchFinish = WindowHandler;
        FFinishHooked = false;
        if (auto Pending = std::exchange(FPendingSearch, nullptr)) ShowWhenIdle(std::move(Pending));
      });
    };
  }
  FForm->StopSearch();
}

void TSaveSearchCommands::ShowSearch(const TSavedSearch& Search) {
  FillFields(Search.Fields);
  FForm->FController->AdoptShownMatches(Search.Results.size());
  FForm->SetListedSearch(Search.Fields);
  FForm->FCountText = nullptr;
  FForm->List_Files->Clear();
  FForm->List_Files->SetAutoSort(false);
  FForm->List_Files->AddResultItems(Search.Results);

  const QString Saved = Search.SavedAt.isValid()
                            ? Search.SavedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QStringLiteral("(时间不明)");
  FForm->Status_Progress->SetPanelText(0, QStringLiteral("已打开搜索, 保存于 %1.").arg(Saved));
  FForm->ShowCount([Saved](qsizetype Objects) { return FoundSavedText(Objects, Saved); }, true);
  emit OpenFinished(QString());
}

void TSaveSearchCommands::FillFields(const TSearchFields& F) {
  TForm_SearchMain* W = FForm;
  W->Edit_Mask->setEditText(F.Mask);
  W->Edit_Contains->setEditText(F.Phrase);
  W->Edit_Paths->setEditText(F.Location);
  W->Check_IncludeSubFolders->setChecked(F.Subfolders);
  W->Check_AccurateMatch->setChecked(F.Accurate);

  W->Combox_SizeType->setCurrentIndex(F.SizeType);
  W->Edit_FileSize->setText(QString::number(F.SizeKilobytes));
  W->Combox_TimeType->setCurrentIndex(F.TimeType);
  W->DateTime_Begin->setDateTime(FromLocalTime(F.TimeBegin));
  W->DateTime_End->setDateTime(FromLocalTime(F.TimeEnd));
  W->Check_Prop_Archive->setCheckState(CheckStateOf(F.Archive));
  W->Check_Prop_Hidden->setCheckState(CheckStateOf(F.Hidden));
  W->Check_Prop_System->setCheckState(CheckStateOf(F.System));
  W->Check_Prop_Temp->setCheckState(CheckStateOf(F.Temporary));
  W->Check_CaseSensitive->setChecked(F.CaseSensitive);
  W->Check_WholeWord->setChecked(F.WholeWord);

  // The group boxes last: folding and unfolding follows them, as on a click.
  const struct {
    QCheckBox* Box;
    bool On;
  } Groups[] = {{W->Check_FileSize, F.SizeOn},
                {W->Check_Time, F.TimeOn},
                {W->Check_Properties, F.AttributesOn},
                {W->Check_Advance, F.AdvanceOn}};
  for (const auto& Group : Groups) {
    Group.Box->setChecked(Group.On);
    W->Check_PropertiesClick(Group.Box);
  }
}
