// TForm_SearchMain: the search controller. The fields become criteria, the
// find-file component walks on its worker thread, the worker's handlers only
// append to FMatches and note the current folder under FMatchLock, and the
// one-second timer moves the new matches into the results list in one batch.

#include "ZelkSearchMain.h"

#include "HistoryLists.h"
#include "QtDispatcher.h"
#include "StatusProgress.h"
#include "results/ZelkExplorerListView.h"
#include "results/ZelkNativePath.h"

#include "controls/StdControlFix.h"
#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace {

// The tick counter: milliseconds, wrapping at 2^32 like the system's.
std::uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TTriState TriStateOf(const QCheckBox* Box)
{
    switch (Box->checkState()) {
    case Qt::Unchecked:
        return TTriState::Unchecked;
    case Qt::Checked:
        return TTriState::Checked;
    case Qt::PartiallyChecked:
        break;
    }
    return TTriState::Grayed;
}

// "排列图标" tag that names no column: the list keeps no sort column.
constexpr int NoSortColumnTag = -1;

const QEvent::Type SearchFolderEvent = static_cast<QEvent::Type>(QEvent::User + TForm_SearchMain::WM_SEARCHFOLDER);

} // namespace

void TForm_SearchMain::CreateFindFile()
{
    FFindFile = std::make_unique<zelk::TZelkFindFile>(FDispatcher);
    FFindFile->OnFileMatch = [this](zelk::TZelkFindFile*, const zelk::TFileDetails& FileInfo) {
        FindFileFileMatch(FileInfo);
    };
    FFindFile->OnFolderChange = [this](zelk::TZelkFindFile*, const std::string& Folder, int32_t,
                                       zelk::TFolderIgnore&) { FindFileFolderChange(Folder); };
    FFindFile->OnSearchFinish = [this](zelk::TZelkFindFile*) { FindFileSearchFinish(); };
    FFindFile->OnSearchAbort = [this](zelk::TZelkFindFile*) { FindFileSearchAbort(); };
    // An error that escapes the walk is shown once; the search then ends as usual.
    FFindFile->OnShowException = [this](zelk::TZelkFindFile*, std::exception_ptr Error) {
        QMessageBox::warning(this, ApplicationTitle, QString::fromStdString(zelk::ExceptionMessage(Error)));
    };
}

qsizetype TForm_SearchMain::MatchCount() const
{
    std::lock_guard Guard(FMatchLock);
    return FMatches.size();
}

TSearchFields TForm_SearchMain::ReadSearchFields() const
{
    TSearchFields Fields;
    Fields.SizeOn = Check_FileSize->isChecked();
    Fields.SizeType = Combox_SizeType->currentIndex();
    Fields.SizeKilobytes = ParseSizeText(Edit_FileSize->text()).value_or(0);
    Fields.AttributesOn = Check_Properties->isChecked();
    Fields.Archive = TriStateOf(Check_Prop_Archive);
    Fields.Hidden = TriStateOf(Check_Prop_Hidden);
    Fields.System = TriStateOf(Check_Prop_System);
    Fields.Temporary = TriStateOf(Check_Prop_Temp);
    Fields.TimeOn = Check_Time->isChecked();
    Fields.TimeType = Combox_TimeType->currentIndex();
    Fields.TimeBegin = ToTDateTime(DateTime_Begin->dateTime());
    Fields.TimeEnd = ToTDateTime(DateTime_End->dateTime());
    Fields.AdvanceOn = Check_Advance->isChecked();
    Fields.CaseSensitive = Check_CaseSensitive->isChecked();
    Fields.WholeWord = Check_WholeWord->isChecked();
    Fields.Accurate = Check_AccurateMatch->isChecked();
    Fields.Mask = Edit_Mask->currentText();
    Fields.Location = Edit_Paths->currentText();
    Fields.Subfolders = Check_IncludeSubFolders->isChecked();
    Fields.Phrase = Edit_Contains->currentText();
    return Fields;
}

void TForm_SearchMain::RefuseStart(QWidget* Field, QWidget* Panel, const QString& Reason)
{
    // The window stays idle; the field is marked and status panel 0 says why.
    Field->setStyleSheet(QStringLiteral("%1 { border: 1px solid #d00000; background: #fff0f0; }")
                             .arg(QString::fromLatin1(Field->metaObject()->className())));
    Field->setToolTip(Reason);
    Status_Progress->SetPanelText(0, Reason);
    Panel_Options->SetPanelStatus(dtOpened); // so that the marked field can be seen
    Panel->setFocus();
    Field->setFocus();
}

bool TForm_SearchMain::ValidateSizeField()
{
    if (!Check_FileSize->isChecked() || ParseSizeText(Edit_FileSize->text()))
        return true;
    RefuseStart(Edit_FileSize, Panel_Size, QStringLiteral("文件大小无效: 请输入 0 到 2147483647 之间的整数 (KB)."));
    Edit_FileSize->selectAll();
    return false;
}

bool TForm_SearchMain::ValidateDateRange()
{
    if (!Check_Time->isChecked() || DateTime_Begin->date() <= DateTime_End->date())
        return true;
    RefuseStart(DateTime_Begin, Panel_Time, QStringLiteral("时间范围无效: 开始日期晚于结束日期."));
    return false;
}

void TForm_SearchMain::Btn_StartSearchClick()
{
    StartSearch();
}

void TForm_SearchMain::Btn_StopSearchClick()
{
    StopSearch();
}

void TForm_SearchMain::StartSearchFromKeyboard()
{
    if (Btn_StartSearch->isEnabled())
        Btn_StartSearch->click();
}

void TForm_SearchMain::StartSearch()
{
    if (!ValidateSizeField() || !ValidateDateRange())
        return;
    // A button that is disabled while it has the focus would hand the focus
    // on to the next control in the Tab chain (a panel's title bar).
    const bool StartHadFocus = Btn_StartSearch->hasFocus();
    Btn_StopSearch->setEnabled(true);
    Btn_StartSearch->setEnabled(false);
    if (StartHadFocus)
        List_Files->setFocus();
    if (FFindFile->Searching())
        DiscardRunningSearch();

    zelk::TSearchCriteria& Criteria = FFindFile->Criteria();
    Criteria.Clear();
    const TSearchFields Fields = ReadSearchFields();
    ApplySearchFields(Fields, Criteria);
    FFindFile->SetThreaded(true);
    FSearchedLocation = Fields.Location;

    {
        std::lock_guard Guard(FMatchLock);
        FMatches.clear();
        FCurrentFolder.clear();
    }
    List_Files->Clear();
    List_Files->ArrangeByMenuTag(NoSortColumnTag); // a new search shows no sort arrow
    List_Files->SetAutoSort(false);
    FShownCount = 0;
    FEnding = TSearchEnding::Finished;
    Status_Progress->SetHint(QString());

    Timer1->start();
    FStartTick = TickCount();
    FFindFile->Execute();
    Timer1Timer();

    const struct {
        QComboBox* Combo;
        const char* Section;
    } Histories[] = {{Edit_Mask, "Masks"}, {Edit_Contains, "Contains"}, {Edit_Paths, "Paths"}};
    for (const auto& History : Histories) {
        const QString Text = History.Combo->currentText();
        QStringList Items;
        for (int I = 0; I < History.Combo->count(); ++I)
            Items.append(History.Combo->itemText(I));
        if (!Text.isEmpty() && !ContainsIgnoringCase(Items, Text))
            AddHistory(QString::fromLatin1(History.Section), History.Combo);
    }
}

void TForm_SearchMain::StopSearch()
{
    if (!FFindFile->Searching())
        return;
    Timer1->stop();
    FEnding = TSearchEnding::Stopped;
    FFindFile->Abort();
}

void TForm_SearchMain::DiscardRunningSearch()
{
    // The end of the search still arrives later; it must neither add the old
    // matches nor write the old counts.
    Timer1->stop();
    FEnding = TSearchEnding::Discarded;
    FFindFile->Abort();
    std::lock_guard Guard(FMatchLock);
    FMatches.clear();
    FCurrentFolder.clear();
    FShownCount = 0;
}

void TForm_SearchMain::MenuItem_NewSearchClick()
{
    if (FFindFile->Searching())
        DiscardRunningSearch();
    Timer1->stop();
    {
        std::lock_guard Guard(FMatchLock);
        FMatches.clear();
        FShownCount = 0;
    }
    List_Files->Clear();
    List_Files->ArrangeByMenuTag(NoSortColumnTag);
    for (QComboBox* Combo : {Edit_Mask, Edit_Contains, Edit_Paths})
        Combo->setEditText(QString());
    Status_Progress->SetPanelText(0, QString());
    Status_Progress->SetPanelText(1, QString());
    Status_Progress->SetHint(QString());
    Btn_StopSearch->setEnabled(false);
    Btn_StartSearch->setEnabled(true);
    if (Edit_Mask->isEnabled() && Edit_Mask->isVisible())
        Edit_Mask->setFocus();
}

std::uint32_t TForm_SearchMain::ElapsedSeconds() const
{
    return static_cast<std::uint32_t>(TickCount() - FStartTick) / 1000;
}

void TForm_SearchMain::Timer1Timer()
{
    const std::uint32_t Seconds = ElapsedSeconds();
    FlushMatches();
    Status_Progress->SetPanelText(1, QStringLiteral("找到%1个文件,用时%2秒.").arg(MatchCount()).arg(Seconds));
}

void TForm_SearchMain::FlushMatches()
{
    TZelkResultBatch Batch;
    {
        std::lock_guard Guard(FMatchLock);
        if (FShownCount < FMatches.size())
            Batch = FMatches.mid(FShownCount);
        FShownCount = FMatches.size();
    }
    if (!Batch.isEmpty())
        List_Files->AddResultItems(Batch);
}

void TForm_SearchMain::FindFileFileMatch(const zelk::TFileDetails& FileInfo)
{
    // Worker thread, under the component's Lock. Consecutive matches of one
    // folder share one folder string; the conversions happen outside
    // FMatchLock so that the UI thread never waits for them.
    if (FMatchFolderBytes != FileInfo.Location) {
        FMatchFolderBytes = FileInfo.Location;
        FMatchFolder = ZelkDecodePath(FileInfo.Location);
    }
    TZelkResultPath Match{FMatchFolder, ZelkDecodePath(FileInfo.Name)};
    std::lock_guard Guard(FMatchLock);
    FMatches.append(std::move(Match));
}

void TForm_SearchMain::FindFileFolderChange(const std::string& Folder)
{
    // Worker thread, under the component's Lock.
    {
        std::lock_guard Guard(FMatchLock);
        FCurrentFolder = QString::fromLocal8Bit(Folder);
    }
    if (!FFolderMessagePending.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(SearchFolderEvent));
}

void TForm_SearchMain::FindFileSearchAbort()
{
    Timer1->stop();
}

void TForm_SearchMain::FindFileSearchFinish()
{
    Timer1->stop();
    const bool StopHadFocus = Btn_StopSearch->hasFocus();
    Btn_StopSearch->setEnabled(false);
    Btn_StartSearch->setEnabled(true);
    if (StopHadFocus)
        Btn_StartSearch->setFocus();
    if (FEnding == TSearchEnding::Discarded) {
        FEnding = TSearchEnding::Finished;
        return; // the window has moved on (new search); nothing to report
    }
    const std::uint32_t Seconds = ElapsedSeconds();
    FlushMatches();
    QString State = FEnding == TSearchEnding::Stopped ? QStringLiteral("搜索已停止.") : QStringLiteral("搜索完成.");
    const QStringList Missing = UnreadableFolders(FSearchedLocation);
    if (!Missing.isEmpty())
        State = QStringLiteral("找不到文件夹: ") + Missing.join(QStringLiteral("; "));
    Status_Progress->SetPanelText(0, State);
    Status_Progress->SetPanelText(1, QStringLiteral("找到 %1 个文件,用时 %2 秒").arg(MatchCount()).arg(Seconds));
    Status_Progress->SetHint(Status_Progress->PanelText(1));
    FEnding = TSearchEnding::Finished;
}

void TForm_SearchMain::WMSearchFolder()
{
    // Cleared before the folder is read: a folder noted after this posts anew.
    FFolderMessagePending = false;
    // A message that arrives after a stop or a new search shows nothing.
    if (!Btn_StopSearch->isEnabled() || FEnding != TSearchEnding::Finished)
        return;
    QString Folder;
    {
        std::lock_guard Guard(FMatchLock);
        Folder = FCurrentFolder;
    }
    Status_Progress->SetPanelText(0, QStringLiteral("正在搜索%1...").arg(Folder));
}

bool TForm_SearchMain::event(QEvent* Event)
{
    if (Event->type() == SearchFolderEvent) {
        WMSearchFolder();
        return true;
    }
    return QMainWindow::event(Event);
}
