/*
 * Gives zelkfind its document search on POSIX: sources that read document text through a shared
 * text cache in front of the extractor, and a wrapper that puts a document check around each
 * search's criteria check.
 */
#include <memory>
#include <utility>

#include "DocumentSearch.h"
#include "documents/DocumentCheck.h"
#include "documents/ExtractorSources.h"
#include "documents/TextCache.h"

namespace zelk::cli {

TDocumentSourceFactory DocumentSources() {
  return MakeCachedSourceFactory(std::make_shared<TTextCache>(), ExtractorVersion(), MakeExtractorSourceFactory());
}

void SearchInsideDocuments(TZelkFindFile& FindFile, TDocumentSourceFactory Sources) {
  FindFile.CheckWrapper = [&FindFile, Sources = std::move(Sources)](
                              TEntryCheck& CriteriaCheck,
                              const TSearchCriteria& Active) -> std::unique_ptr<TEntryCheck> {
    // FindFile is captured by reference, so it must outlive every search that uses these checks.
    return std::make_unique<TDocumentCheck>(CriteriaCheck, Active, Sources,
                                            TAbortTest([&FindFile] { return FindFile.Aborted(); }));
  };
}

}  // namespace zelk::cli
