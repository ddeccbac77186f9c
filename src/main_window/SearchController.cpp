// TSearchController: criteria from the fields, the find-file component on its
// worker thread, the pending matches and the one-second flush.

#include "SearchController.h"

#include "DocumentSearch.h"
#include "IndexTexts.h"
#include "QtDispatcher.h"
#include "resultdata/SearchFields.h"
#include "StatusTexts.h"
#include "resultdata/ZelkNativePath.h"

#include "extract/ExtractTypes.h"
#include "index/IndexView.h"
#include "search/ZelkFindFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace {

// The tick counter: milliseconds, wrapping at 2^32 like the system's.
std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const QEvent::Type SearchFolderEvent = static_cast<QEvent::Type>(QEvent::User + TSearchController::WM_SEARCHFOLDER);

constexpr int FlushIntervalMs = 1000;

// Whether Error is damage found in the index file while a search read it.
bool IsIndexDamage(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const zelk::TIndexDamaged&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TSearchController::TSearchController(QObject* Parent)
    : QObject(Parent), FDispatcher(std::make_shared<TQtDispatcher>()) {
  FFlushTimer = new QTimer(this);
  FFlushTimer->setInterval(FlushIntervalMs);
  connect(FFlushTimer, &QTimer::timeout, this, &TSearchController::FlushTimerTick);

  FFindFile = std::make_unique<zelk::TZelkFindFile>(FDispatcher);
  FFindFile->OnFileMatch = [this](zelk::TZelkFindFile*, const zelk::TFileDetails& FileInfo) {
    FindFileFileMatch(FileInfo);
  };
  FFindFile->OnFolderChange = [this](zelk::TZelkFindFile*, const std::string& Folder, int32_t, zelk::TFolderIgnore&) {
    FindFileFolderChange(Folder);
  };
  // Worker thread: a document named as unreadable is counted apart.
  FFindFile->OnFileError = [this](zelk::TZelkFindFile*, const std::string&, const std::string& Name,
                                  const std::string&) {
    if (FReadingDocuments && zelk::DocumentKindOf(Name) != zelk::TDocumentKind::None) ++FUnreadableDocuments;
  };
  FFindFile->OnSearchFinish = [this](zelk::TZelkFindFile*) { FindFileSearchFinish(); };
  FFindFile->OnSearchAbort = [this](zelk::TZelkFindFile*) { FFlushTimer->stop(); };
  FFindFile->OnShowException = [this](zelk::TZelkFindFile*, std::exception_ptr Error) {
    const QString Message = QString::fromStdString(zelk::ExceptionMessage(Error));
    if (IsIndexDamage(Error)) {
      FIndexDamage = Message;  // said in the end state, no dialog
      emit IndexDamaged(Message);
      return;
    }
    emit ErrorRaised(Message);
  };
}

TSearchController::~TSearchController() {
  // Freeing the component ends a running search and waits for its worker,
  // so nothing writes to the matches afterwards.
  FFindFile->OnSearchFinish = nullptr;
  FFindFile->OnSearchAbort = nullptr;
  FFindFile.reset();
}

bool TSearchController::Searching() const { return FFindFile->Searching(); }

bool TSearchController::CanSearchDocuments() const { return FDocumentSources && DocumentSearchBuilt(); }

qsizetype TSearchController::MatchCount() const {
  std::lock_guard Guard(FMatchLock);
  return FShownCount + FMatches.size();
}

void TSearchController::Start(const TSearchFields& Fields) {
  if (FFindFile->Searching()) {
    Discard();
    // The component starts nothing until the discarded search has ended,
    // which arrives through the event loop: the new search waits for it.
    FHeldStart = std::make_unique<TSearchFields>(Fields);
    FSearchedLocation = Fields.Location;
    return;
  }

  zelk::TSearchCriteria& Criteria = FFindFile->Criteria();
  Criteria.Clear();
  Criteria.Content().SetLegacyCodePage(FLegacyCodePage);
  ApplySearchFields(Fields, Criteria);
  {
    // Documents: with a phrase, their text is searched instead of their bytes.
    const bool ReadDocuments = FSearchDocuments && CanSearchDocuments() && !Criteria.Content().Phrase().empty();
    FFindFile->CheckWrapper = ReadDocuments ? DocumentCheckWrapper(*FFindFile, FDocumentSources) : nullptr;
    FReadingDocuments = ReadDocuments;
    FUnreadableDocuments = 0;
  }
  FFindFile->SetThreaded(true);
  FFindFile->SetThreads(FThreads);
  // The list reads each match's details itself, off the UI thread.
  FFindFile->SetWantDetails(false);
  // The component answers from the index when it holds every folder.
  FFindFile->SetIndex(FIndexSnapshot.Index);
  FSearchedIndexTime = FIndexSnapshot.UpdatedAt;
  FIndexDamage.clear();
  FSearchedLocation = Fields.Location;
  {
    std::lock_guard Guard(FMatchLock);
    FMatches.clear();
    FShownCount = 0;
    FCurrentFolder.clear();
  }
  FEnding = TSearchEnding::Finished;

  FFlushTimer->start();
  FStartTick = TickCount();
  FFindFile->Execute();
  FlushTimerTick();
}

void TSearchController::Stop() {
  if (!FFindFile->Searching()) return;
  FFlushTimer->stop();
  FEnding = TSearchEnding::Stopped;
  FHeldStart.reset();  // stopped before it began: its end reports it so
  FFindFile->Abort();
}

void TSearchController::Discard() {
  // The end of the search still arrives later; it must neither hand on the
  // old matches nor report the old counts.
  FFlushTimer->stop();
  FEnding = TSearchEnding::Discarded;
  FHeldStart.reset();
  FFindFile->Abort();
  std::lock_guard Guard(FMatchLock);
  FMatches.clear();
  FCurrentFolder.clear();
  FShownCount = 0;
}

void TSearchController::Reset() {
  FFlushTimer->stop();
  std::lock_guard Guard(FMatchLock);
  FMatches.clear();
  FShownCount = 0;
}

void TSearchController::AdoptShownMatches(qsizetype Count) {
  std::lock_guard Guard(FMatchLock);
  FMatches.clear();
  FShownCount = Count;
  FCurrentFolder.clear();
}

std::uint32_t TSearchController::ElapsedSeconds() const {
  return static_cast<std::uint32_t>(TickCount() - FStartTick) / 1000;
}

void TSearchController::FlushTimerTick() {
  const std::uint32_t Seconds = ElapsedSeconds();
  FlushMatches();
  emit Progress(Seconds);
}

void TSearchController::FlushMatches() {
  // Handed-on matches are not kept: the list holds them, a count is enough.
  TZelkResultBatch Batch;
  {
    std::lock_guard Guard(FMatchLock);
    FShownCount += FMatches.size();
    Batch.swap(FMatches);
  }
  if (!Batch.isEmpty()) emit MatchesFound(Batch);
}

void TSearchController::FindFileFileMatch(const zelk::TFileDetails& FileInfo) {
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

void TSearchController::FindFileFolderChange(const std::string& Folder) {
  // Worker thread, under the component's Lock.
  {
    std::lock_guard Guard(FMatchLock);
    FCurrentFolder = QString::fromLocal8Bit(Folder);
  }
  if (!FFolderMessagePending.exchange(true)) QCoreApplication::postEvent(this, new QEvent(SearchFolderEvent));
}

void TSearchController::FindFileSearchFinish() {
  FFlushTimer->stop();
  if (FEnding == TSearchEnding::Discarded && FHeldStart) {
    // The window still shows the held search as running: it begins now,
    // with no end in between. The component fires this as its last act.
    FEnding = TSearchEnding::Finished;
    const std::unique_ptr<TSearchFields> Held = std::move(FHeldStart);
    Start(*Held);
    return;
  }
  emit SearchEnded();
  if (FEnding == TSearchEnding::Discarded) {
    FEnding = TSearchEnding::Finished;
    return;  // the window has moved on (new search); nothing to report
  }
  const std::uint32_t Seconds = ElapsedSeconds();
  FlushMatches();
  QString State = FEnding == TSearchEnding::Stopped ? QStringLiteral("搜索已停止.") : QStringLiteral("搜索完成.");
  const QStringList Missing = UnreadableFolders(FSearchedLocation);
  if (!Missing.isEmpty())
    State = QStringLiteral("找不到文件夹: ") + Missing.join(QStringLiteral("; "));
  else {
    const std::int64_t Documents = FUnreadableDocuments;
    State += UnreadableNote(FFindFile->UnreadableFolders(), FFindFile->UnreadableFiles() - Documents, Documents);
  }
  if (!FIndexDamage.isEmpty())
    State = IndexDamagedText(FIndexDamage);
  else if (FFindFile->Source() == zelk::TSearchSource::Index)
    State += FromIndexNote(FSearchedIndexTime, QDateTime::currentDateTimeUtc());
  FEnding = TSearchEnding::Finished;
  emit Finished(State, Seconds);
}

void TSearchController::WMSearchFolder() {
  // Cleared before the folder is read: a folder noted after this posts anew.
  FFolderMessagePending = false;
  // A message that arrives after a stop, a discard or the end shows nothing.
  if (!FFindFile->Searching() || FEnding != TSearchEnding::Finished) return;
  QString Folder;
  {
    std::lock_guard Guard(FMatchLock);
    Folder = FCurrentFolder;
  }
  emit FolderChanged(QStringLiteral("正在搜索%1...").arg(Folder));
}

bool TSearchController::event(QEvent* Event) {
  if (Event->type() == SearchFolderEvent) {
    WMSearchFolder();
    return true;
  }
  return QObject::event(Event);
}

#include "moc_SearchController.cpp"
