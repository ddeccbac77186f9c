// TForm_SearchMain: the search commands. The window checks and reads the
// fields and keeps its buttons, list and status bar in step with the search
// controller (SearchController.h), which runs the search.

#include "ZelkSearchMain.h"

#include "FieldMarks.h"
#include "FolderFieldInput.h"
#include "HistoryLists.h"
#include "IndexService.h"
#include "SaveSearchCommands.h"
#include "SearchController.h"
#include "StatusProgress.h"
#include "StatusTexts.h"
#include "results/ZelkExplorerListView.h"
#include "results/ZelkResultsModel.h"

#include "controls/TntPanel.h"
#include "controls/ZelkWinPanel.h"
#include "savedsearch/ZelkSearchFile.h"
#include "search/SearchCriteria.h"
#include "search/ZelkFindFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace {

// "排列图标" tag that names no column: the list keeps no sort column.
constexpr int NoSortColumnTag = -1;

}  // namespace

void TForm_SearchMain::CreateFindFile() {
  FController = std::make_unique<TSearchController>();
  connect(FController.get(), &TSearchController::MatchesFound, List_Files, &TZelkExplorerListView::AddResultItems);
  connect(FController.get(), &TSearchController::Progress, this, [this](quint32 Seconds) {
    ShowCount([Seconds](qsizetype Objects) { return FoundInSecondsText(Objects, Seconds); }, false);
  });
  connect(FController.get(), &TSearchController::FolderChanged, this,
          [this](const QString& Text) { Status_Progress->SetPanelText(0, Text); });
  connect(FController.get(), &TSearchController::SearchEnded, this, &TForm_SearchMain::FindFileSearchEnded);
  connect(FController.get(), &TSearchController::Finished, this, &TForm_SearchMain::FindFileSearchFinish);
  // An error that escapes the walk is shown once; the search then ends as usual.
  connect(FController.get(), &TSearchController::ErrorRaised, this,
          [this](const QString& Message) { QMessageBox::warning(this, ApplicationTitle, Message); });
  // Rows leave the list when their entries turn out to have vanished; the
  // count follows what is listed.
  connect(List_Files->Model(), &QAbstractItemModel::rowsRemoved, this, &TForm_SearchMain::RefreshCount);
  connect(List_Files->Model(), &QAbstractItemModel::modelReset, this, &TForm_SearchMain::RefreshCount);
  // 搜索文档内容: the controller follows the box; without document sources
  // the box cannot be ticked on.
  FController->SetDocumentSources(FServices.DocumentSources);
  FController->SetSearchDocuments(Check_Documents->isChecked());
  connect(Check_Documents, &QCheckBox::toggled, FController.get(), &TSearchController::SetSearchDocuments);
  // Without them the box shows unticked and disabled, and the remembered
  // state is left as it is (WindowLayoutSettings.cpp).
  if (!FController->CanSearchDocuments()) {
    Check_Documents->setChecked(false);
    Check_Documents->setEnabled(false);
    Check_Documents->setToolTip(QStringLiteral("文档提取程序 zelkextract 不可用, 不能搜索文档内容."));
  }
  CreateSaveSearchCommands();
}

void TForm_SearchMain::CreateSaveSearchCommands() {
  TSaveSearchWindow Window;
  Window.Window = this;
  Window.FileMenu = MenuItem_File;
  Window.SaveItem = MenuItem_SaveSearch;
  Window.PopupSaveItem = MenuItem_Save;
  Window.Status = Status_Progress;
  Window.List = List_Files;
  Window.Controller = FController.get();
  Window.Settings = FServices.Settings;
  Window.ReadFields = [this] { return ReadSearchFields(); };
  Window.ShowSearch = [this](const zelk::saved::TSavedSearch& Search) { ShowOpenedSearch(Search); };
  SaveSearchCommands = new TSaveSearchCommands(std::move(Window), this);
}

void TForm_SearchMain::ShowOpenedSearch(const zelk::saved::TSavedSearch& Search) {
  FieldControls().Apply(Search.Fields, [this](QCheckBox* Group) { Check_PropertiesClick(Group); });
  FController->AdoptShownMatches(Search.Results.size());
  SetListedSearch(Search.Fields);
  FCountText = nullptr;
  List_Files->Clear();
  List_Files->SetAutoSort(false);
  List_Files->AddResultItems(Search.Results);

  const QString Saved = Search.SavedAt.isValid()
                            ? Search.SavedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QStringLiteral("(时间不明)");
  Status_Progress->SetPanelText(0, QStringLiteral("已打开搜索, 保存于 %1.").arg(Saved));
  ShowCount([Saved](qsizetype Objects) { return FoundSavedText(Objects, Saved); }, true);
}

void TForm_SearchMain::ShowCount(TCountText Text, bool Summary) {
  FCountText = std::move(Text);
  FCountIsSummary = Summary;
  const QString Shown = FCountText(List_Files->Count());
  Status_Progress->SetPanelText(1, Shown);
  if (Summary) Status_Progress->SetHint(Shown);
}

void TForm_SearchMain::RefreshCount() {
  if (!FCountText) return;
  const QString Shown = FCountText(List_Files->Count());
  if (!FCountIsSummary) {
    Status_Progress->SetPanelText(1, Shown);
    return;
  }
  // Panel 1 may show the selection instead; it shows the summary again
  // when the selection becomes empty.
  if (Status_Progress->PanelText(1) == Status_Progress->Hint()) Status_Progress->SetPanelText(1, Shown);
  Status_Progress->SetHint(Shown);
}

void TForm_SearchMain::SetListedSearch(const TSearchFields& Fields) {
  zelk::TSearchCriteria Criteria;
  Criteria.Clear();
  Criteria.Content().SetLegacyCodePage(FController->LegacyCodePage());
  ApplySearchFields(Fields, Criteria);
  FListedQuery = TZelkPreviewQuery::FromCriteria(Criteria.Content());
  FListedQuery.Documents = FController->SearchDocuments() && FController->CanSearchDocuments();
}

QString TForm_SearchMain::DefaultFolder() const {
  // The most recent folder of the history, else the home folder.
  return Edit_Paths->count() > 0 ? Edit_Paths->itemText(0) : QDir::homePath();
}

zelk::TZelkFindFile* TForm_SearchMain::FindFile() const { return FController->FindFile(); }

qsizetype TForm_SearchMain::MatchCount() const { return FController->MatchCount(); }

TSearchFieldControls TForm_SearchMain::FieldControls() const {
  TSearchFieldControls Controls;
  Controls.Mask = Edit_Mask;
  Controls.Phrase = Edit_Contains;
  Controls.Location = Edit_Paths;
  Controls.Subfolders = Check_IncludeSubFolders;
  Controls.Accurate = Check_AccurateMatch;
  Controls.SizeOn = Check_FileSize;
  Controls.SizeType = Combox_SizeType;
  Controls.SizeKilobytes = Edit_FileSize;
  Controls.TimeOn = Check_Time;
  Controls.TimeType = Combox_TimeType;
  Controls.TimeBegin = DateTime_Begin;
  Controls.TimeEnd = DateTime_End;
  Controls.AttributesOn = Check_Properties;
  Controls.Archive = Check_Prop_Archive;
  Controls.Hidden = Check_Prop_Hidden;
  Controls.System = Check_Prop_System;
  Controls.Temporary = Check_Prop_Temp;
  Controls.AdvanceOn = Check_Advance;
  Controls.CaseSensitive = Check_CaseSensitive;
  Controls.WholeWord = Check_WholeWord;
  return Controls;
}

TSearchFields TForm_SearchMain::ReadSearchFields() const { return FieldControls().Read(); }

void TForm_SearchMain::RefuseStart(QWidget* Field, const QString& Reason) {
  // The window stays idle; the field is marked and status panel 0 says why.
  MarkInvalidField(Field, Reason);
  Status_Progress->SetPanelText(0, Reason);
  if (Panel_Options->isAncestorOf(Field)) Panel_Options->SetPanelStatus(dtOpened);  // so that it can be seen
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // the column laid out as it will show
  Scroll_Left->ensureWidgetVisible(Field);
  Field->setFocus();
}

bool TForm_SearchMain::ValidateSizeField() {
  if (!Check_FileSize->isChecked() || ParseSizeText(Edit_FileSize->text())) return true;
  RefuseStart(Edit_FileSize, SizeFieldReason);
  Edit_FileSize->selectAll();
  return false;
}

bool TForm_SearchMain::ValidatePathsField() {
  const QStringList Entries = Edit_Paths->currentText().split(u';');
  if (std::any_of(Entries.begin(), Entries.end(), [](const QString& Entry) { return !Entry.trimmed().isEmpty(); }))
    return true;
  RefuseStart(Edit_Paths, QStringLiteral("搜索范围为空: 请输入要搜索的文件夹."));
  return false;
}

bool TForm_SearchMain::ValidateDateRange() {
  if (!Check_Time->isChecked() || DateTime_Begin->date() <= DateTime_End->date()) return true;
  RefuseStart(DateTime_Begin, QStringLiteral("时间范围无效: 开始日期晚于结束日期."));
  return false;
}

void TForm_SearchMain::Btn_StartSearchClick() { StartSearch(); }

void TForm_SearchMain::Btn_StopSearchClick() { StopSearch(); }

void TForm_SearchMain::StartSearchFromKeyboard() {
  if (Btn_StartSearch->isEnabled()) Btn_StartSearch->click();
}

void TForm_SearchMain::StartSearch() {
  if (!ValidatePathsField() || !ValidateSizeField() || !ValidateDateRange()) return;
  // A button that is disabled while it has the focus would hand the focus
  // on to the next control in the Tab chain (a panel's title bar).
  const bool StartHadFocus = Btn_StartSearch->hasFocus();
  Btn_StopSearch->setEnabled(true);
  Btn_StartSearch->setEnabled(false);
  if (StartHadFocus) List_Files->setFocus();

  // Starting discards a running search (its end reports nothing).
  const TSearchFields Fields = ReadSearchFields();
  List_Files->Clear();
  List_Files->ArrangeByMenuTag(NoSortColumnTag);  // a new search shows no sort arrow
  List_Files->SetAutoSort(false);
  Status_Progress->SetHint(QString());
  SetListedSearch(Fields);
  FController->SetIndexSnapshot(IndexSnapshotForSearch());
  FController->Start(Fields);

  const struct {
    QComboBox* Combo;
    const char* Section;
  } Histories[] = {{Edit_Mask, SettingsKeys::MasksHistory},
                   {Edit_Contains, SettingsKeys::ContainsHistory},
                   {Edit_Paths, SettingsKeys::PathsHistory}};
  for (const auto& History : Histories)
    if (!History.Combo->currentText().isEmpty()) AddHistory(QString::fromLatin1(History.Section), History.Combo);
}

void TForm_SearchMain::StopSearch() { FController->Stop(); }

void TForm_SearchMain::MenuItem_NewSearchClick() {
  if (FController->Searching()) FController->Discard();
  FController->Reset();
  FCountText = nullptr;
  FListedQuery = {};
  List_Files->Clear();
  List_Files->ArrangeByMenuTag(NoSortColumnTag);
  Edit_Mask->setEditText(QString());
  Edit_Contains->setEditText(QString());
  Edit_Paths->setEditText(DefaultFolder());
  Status_Progress->SetPanelText(0, QString());
  Status_Progress->SetPanelText(1, QString());
  Status_Progress->SetHint(QString());
  Btn_StopSearch->setEnabled(false);
  Btn_StartSearch->setEnabled(true);
  if (Edit_Mask->isEnabled() && Edit_Mask->isVisible()) Edit_Mask->setFocus();
}

void TForm_SearchMain::Timer1Timer() { FController->FlushTimerTick(); }

void TForm_SearchMain::FindFileSearchEnded() {
  const bool StopHadFocus = Btn_StopSearch->hasFocus();
  Btn_StopSearch->setEnabled(false);
  Btn_StartSearch->setEnabled(true);
  if (StopHadFocus) Btn_StartSearch->setFocus();
}

void TForm_SearchMain::FindFileSearchFinish(const QString& State, quint32 Seconds) {
  Status_Progress->SetPanelText(0, State);
  ShowCount([Seconds](qsizetype Objects) { return FoundInSecondsText(Objects, Seconds); }, true);
}
