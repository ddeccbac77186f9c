/*
 * Accepts leaves an entry to the wrapped check unless a phrase, a factory and a document name are
 * all there; otherwise it runs the non-content tests, extracts through this thread's source and
 * seeks the phrase part by part. Failures pass through Unreadable, which counts, reports and fills
 * Why.
 */
#include "DocumentCheck.h"

#include <utility>

#include "search/ContentSearch.h"

namespace zelk {

// Stops at the first part holding the phrase; a result with no parts, or an abort between parts,
// answers false.
bool ExtractedTextContains(const TExtractResult& Result, const TContentCriteria& Content, const TAbortTest& Abort) {
  for (const TExtractedPart& Part : Result.Parts) {
    if (Abort()) return false;
    if (BufferContainsPhrase(Part.Bytes, Content.Variants(), Content.Options(), Abort, Content.ReadOptions()))
      return true;
  }
  return false;
}

TDocumentCheck::TDocumentCheck(TEntryCheck& Inner, const TSearchCriteria& Criteria, TDocumentSourceFactory Factory,
                               TAbortTest Abort)
    : FInner(Inner), FFactory(std::move(Factory)), FAbort(std::move(Abort)) {
  FOtherTests.Assign(&Criteria);
  // With the phrase cleared, Matches tests everything but the content; the phrase is kept in
  // FContent instead.
  FOtherTests.Content().SetPhrase("");
  FContent.Assign(&Criteria.Content());
}

TDocumentSource& TDocumentCheck::SourceOfThisThread() {
  const std::lock_guard Held(FSourcesLock);
  // operator[] adds an empty pointer for a new thread id, so each thread's first document makes
  // its source.
  std::unique_ptr<TDocumentSource>& Source = FSources[std::this_thread::get_id()];
  if (!Source) Source = FFactory();
  return *Source;
}

bool TDocumentCheck::Unreadable(const std::string& Path, std::string Reason, std::string& Why) {
  if (Reason.empty()) Reason = "unreadable document";
  FUnreadable.fetch_add(1, std::memory_order_relaxed);
  if (OnUnreadable) OnUnreadable(Path, Reason);
  Why = std::move(Reason);
  return false;
}

bool TDocumentCheck::Accepts(const std::string& Folder, TDirEntry& Entry, std::string& Why) {
  if (FContent.Phrase().empty() || !FFactory || DocumentKindOf(Entry.Name()) == TDocumentKind::None)
    return FInner.Accepts(Folder, Entry, Why);
  if (FAbort()) return false;
  // Only a regular file goes to the extractor: a FIFO or a device named
  // like a document is never opened.
  if (!Entry.IsRegularFile()) return false;
  if (!FOtherTests.Matches(Folder, Entry, FAbort, &Why)) return false;

  const std::string Path = Folder + Entry.Name();
  TExtractResult Result;
  try {
    Result = SourceOfThisThread().Extract(Path, FAbort);
  } catch (const std::exception& Error) {
    // An empty exception text becomes the reason "unreadable document" inside Unreadable.
    return Unreadable(Path, Error.what(), Why);
  }
  // A stop during Extract comes back as Unreadable with an empty Why, so it is caught here and
  // never counted.
  if (FAbort()) return false;
  switch (Result.Status) {
    case TExtractStatus::NotADocument: return FInner.Accepts(Folder, Entry, Why);
    case TExtractStatus::Unreadable: return Unreadable(Path, std::move(Result.Why), Why);
    case TExtractStatus::Ok: return ExtractedTextContains(Result, FContent, FAbort);
    case TExtractStatus::TooLarge:
      // What was read may hold the phrase; else the rest could have.
      if (ExtractedTextContains(Result, FContent, FAbort)) return true;
      return !FAbort() && Unreadable(Path, std::move(Result.Why), Why);
  }
  return false;
}

}  // namespace zelk
