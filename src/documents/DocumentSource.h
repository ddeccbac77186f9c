#pragma once
// Where the search gets the text of a document: the extractor program (one
// per searching thread), the text cache in front of it, or a double in tests.
//
// Extract answers the parts of the document at Path (ExtractTypes.h), or why
// there are none. It blocks until the text is there, the document failed, a
// limit ended it, or Abort answers true (then the result is Unreadable with
// an empty Why and is not to be reported or cached).
//
// Threads: one call at a time per source; a search makes one source per
// thread with a TDocumentSourceFactory, which may be called from any thread.

#include <functional>
#include <memory>
#include <string>

#include "extract/ExtractTypes.h"
#include "search/AbortTest.h"

namespace zelk {

class TDocumentSource {
public:
  virtual ~TDocumentSource() = default;
  virtual TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) = 0;
};

using TDocumentSourceFactory = std::function<std::unique_ptr<TDocumentSource>()>;

}  // namespace zelk
