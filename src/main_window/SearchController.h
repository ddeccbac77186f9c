#pragma once
// TSearchController: runs one search at a time for the window. It turns the
// window's field values into criteria, runs the find-file component on its
// worker thread and hands the matches on in batches, once a second and at the
// end, through MatchesFound. It knows no widgets: the window shows what the
// signals carry.
//
// Threads: the component's handlers run on its worker; they only append to
// the pending matches and note the current folder under one lock. Every
// signal is emitted on the thread that owns the controller.
//
// A search ends in one of three ways: on its own ("搜索完成."), stopped by
// Stop ("搜索已停止.") or discarded by a new Start or by Discard, which
// reports nothing (neither its last matches nor its counts).
//
// Documents: with document sources set and SearchDocuments() on, a search
// for a phrase looks for it in the text of documents and archives
// (DocumentSearch.h) instead of their bytes; documents it could not read
// (damaged, encrypted, a limit of the extractor) are counted apart from
// other files in the end state. Stop ends a document being read at once.

#include "IndexSnapshot.h"
#include "resultdata/ZelkResultTypes.h"

#include "documents/DocumentSource.h"
#include "platform/CodePage.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

class QTimer;
class TQtDispatcher;
struct TSearchFields;

namespace zelk {
class TZelkFindFile;
struct TFileDetails;
}  // namespace zelk

class TSearchController final : public QObject {
  Q_OBJECT
public:
  // The controller's own message: the worker's folder handler posts it.
  static constexpr int WM_SEARCHFOLDER = 0x7FC;

  explicit TSearchController(QObject* Parent = nullptr);
  // Ends a running search and waits for its worker; nothing is emitted.
  ~TSearchController() override;

  TSearchController(const TSearchController&) = delete;
  TSearchController& operator=(const TSearchController&) = delete;

  zelk::TZelkFindFile* FindFile() const { return FFindFile.get(); }
  // The one-second flush timer; active while a search runs.
  QTimer* FlushTimer() const { return FFlushTimer; }
  bool Searching() const;
  // The matches of the current or last search, handed on or still pending.
  qsizetype MatchCount() const;

  // Starts a search for Fields. A running search is discarded first; while
  // it is still ending, the new search is held and starts from its end (no
  // SearchEnded between them). Otherwise emits Progress at once.
  void Start(const TSearchFields& Fields);
  // Threads of the next searches; 0 means one per processor.
  void SetThreads(unsigned Threads) { FThreads = Threads; }
  // The code page of legacy text files searched beside UTF-8 ones (an iconv
  // name; empty turns that search off), put into the criteria of the next searches.
  const std::string& LegacyCodePage() const { return FLegacyCodePage; }
  void SetLegacyCodePage(std::string CodePage) { FLegacyCodePage = std::move(CodePage); }
  // Where the text of documents comes from (none: every file is searched as
  // it is), and whether the next searches with a phrase read inside them.
  void SetDocumentSources(zelk::TDocumentSourceFactory Sources) { FDocumentSources = std::move(Sources); }
  bool CanSearchDocuments() const;
  bool SearchDocuments() const { return FSearchDocuments; }
  void SetSearchDocuments(bool Value) { FSearchDocuments = Value; }

  // The name index the next searches answer from when it holds every folder
  // of the search (else they walk); a null index: always walk. A search
  // answered from it ends with FromIndexNote (IndexTexts.h) after its state.
  void SetIndexSnapshot(TIndexSnapshot Snapshot) { FIndexSnapshot = std::move(Snapshot); }

  // Aborts the running search; its end reports it as stopped. A held
  // search (see Start) is dropped and reported as stopped.
  void Stop();
  // Aborts the running search and drops its matches and a held search: its
  // end, which still arrives, reports nothing.
  void Discard();
  // Stops the flush timer and forgets the last search's matches (a new,
  // empty search view). Call after Discard when a search runs.
  void Reset();
  // The search now counts Count matches that the window already shows
  // (an opened saved search); none is pending.
  void AdoptShownMatches(qsizetype Count);
  // The one-second tick: hands the pending matches on and reports progress.
  void FlushTimerTick();

signals:
  // The matches not yet handed on, in the order found; one batch per call.
  void MatchesFound(const TZelkResultBatch& Batch);
  // The one-second tick while searching (and once at the start): the
  // seconds the search has taken. The window counts what it lists.
  void Progress(quint32 Seconds);
  // The folder being searched: "正在搜索<folder>...".
  void FolderChanged(const QString& Text);
  // Any end of a search, also a discarded one; emitted before Finished.
  void SearchEnded();
  // A search that was not discarded has ended: State is "搜索完成." or
  // "搜索已停止." (with what could not be read) or the folders of the field
  // that could not be read; Seconds the time it took.
  void Finished(const QString& State, quint32 Seconds);
  // An error escaped the walk; the search then ends as usual.
  void ErrorRaised(const QString& Message);
  // The index file turned out damaged while the search read it (Message
  // names the fault); the search then ends with IndexDamagedText as its
  // state, and the index should be rebuilt.
  void IndexDamaged(const QString& Message);

protected:
  bool event(QEvent* Event) override;

private:
  void FindFileFileMatch(const zelk::TFileDetails& FileInfo);
  void FindFileFolderChange(const std::string& Folder);
  void FindFileSearchFinish();
  void WMSearchFolder();
  void FlushMatches();
  std::uint32_t ElapsedSeconds() const;

  // How the running search is to end: on its own, stopped by the user
  // (reported as stopped), or dropped for a new one (not reported).
  enum class TSearchEnding { Finished, Stopped, Discarded };

  std::shared_ptr<TQtDispatcher> FDispatcher;
  // Declared after the fields its handlers use, so that it is freed (and
  // its worker joined) first.
  mutable std::mutex FMatchLock;
  // Guarded by FMatchLock: the matches found and not yet handed on, how
  // many were handed on, and the folder being searched.
  TZelkResultBatch FMatches;
  qsizetype FShownCount = 0;
  QString FCurrentFolder;
  // A folder message is waiting in the event queue. The worker posts only
  // when none is: the one waiting shows the folder current when it is
  // handled, so a walk through many small folders does not flood the queue.
  std::atomic<bool> FFolderMessagePending{false};
  // The last match's folder in both forms, so that the matches of one
  // folder share one string. Used only by the match handler, which runs on
  // one worker at a time (handler calls never overlap).
  std::string FMatchFolderBytes;
  QString FMatchFolder;
  TSearchEnding FEnding = TSearchEnding::Finished;
  // A search asked for while the discarded one was still ending.
  std::unique_ptr<TSearchFields> FHeldStart;
  // The folder field as the running search read it.
  QString FSearchedLocation;
  std::uint32_t FStartTick = 0;
  unsigned FThreads = 0;
  std::string FLegacyCodePage = zelk::DefaultLegacyCodePage();
  zelk::TDocumentSourceFactory FDocumentSources;
  bool FSearchDocuments = true;
  // Whether the running search reads inside documents, and the documents it
  // could not read: written at the start, counted by the worker's file
  // error handler.
  std::atomic<bool> FReadingDocuments{false};
  std::atomic<std::int64_t> FUnreadableDocuments{0};
  // The index of the next search, and when the running one's was updated.
  TIndexSnapshot FIndexSnapshot;
  QDateTime FSearchedIndexTime;
  QString FIndexDamage;  // the running search found the index damaged
  QTimer* FFlushTimer = nullptr;
  std::unique_ptr<zelk::TZelkFindFile> FFindFile;
};
