#pragma once
// The check of a search that reads inside documents (PDF, Office, OpenDocument,
// EPUB, archives): it wraps the criteria's check (EntryCheck.h) and is handed
// to the search in its place (TZelkFindFile::CheckWrapper).
//
// With a phrase, a regular file whose name is a document kind
// (DocumentKindOf) passes the criteria's tests other than the content
// (attributes, size, times, filters) and then the phrase is looked for in
// the parts of its text (ExtractTypes.h), taken from a document source:
// each part is matched as a file holding its bytes would be (one encoding
// chosen from its content; the case and whole-word rules), and the file is
// accepted when one part holds the phrase. Every other entry, a document
// without a phrase, and a file the source finds to be no document
// (NotADocument) are left to the wrapped check as they are.
//
// A document that cannot be read (damaged, encrypted, a limit of the
// extractor: Unreadable, or TooLarge without a match in what was read) is not
// accepted: Accepts puts the reason in Why, so the search reports it as it
// reports any entry it could not read, counts it (UnreadableDocuments) and
// hands it to OnUnreadable when that is set. A stop (Abort) is no failure.
//
// Threads: Accepts runs on several threads at once; each thread gets a
// source of its own from the factory (made on its first document, kept until
// the check is destroyed), so one source is never used by two threads.
// OnUnreadable is called on the checking thread. Cost: one Extract per
// document (the text cache makes a repeated one cheap), then a pass over its
// text per part until one matches.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DocumentSource.h"
#include "search/EntryCheck.h"
#include "search/SearchCriteria.h"

namespace zelk {

// Whether the text of Result (Ok or TooLarge) holds the phrase of Content.
bool ExtractedTextContains(const TExtractResult& Result, const TContentCriteria& Content, const TAbortTest& Abort = {});

class TDocumentCheck final : public TEntryCheck {
public:
  using TUnreadableEvent = std::function<void(const std::string& Path, const std::string& Why)>;

  // Inner: the criteria's check (it lives longer than this one). Criteria: the
  // search's criteria (copied). Abort: the search's stop.
  TDocumentCheck(TEntryCheck& Inner, const TSearchCriteria& Criteria, TDocumentSourceFactory Factory,
                 TAbortTest Abort = {});

  bool Accepts(const std::string& Folder, TDirEntry& Entry, std::string& Why) override;

  // Documents that could not be read so far (any thread).
  uint64_t UnreadableDocuments() const { return FUnreadable.load(std::memory_order_relaxed); }

  TUnreadableEvent OnUnreadable;

private:
  TDocumentSource& SourceOfThisThread();
  bool Unreadable(const std::string& Path, std::string Reason, std::string& Why);

  TEntryCheck& FInner;
  TSearchCriteria FOtherTests;  // the criteria without the phrase
  TContentCriteria FContent;    // the phrase and its options
  TDocumentSourceFactory FFactory;
  TAbortTest FAbort;
  std::mutex FSourcesLock;
  std::map<std::thread::id, std::unique_ptr<TDocumentSource>> FSources;
  std::atomic<uint64_t> FUnreadable{0};
};

}  // namespace zelk
