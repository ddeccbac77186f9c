#include "DocumentSearch.h"

#if ZELK_DOCUMENTS
#include "documents/DocumentCheck.h"
#endif

#include <memory>
#include <utility>

bool DocumentSearchBuilt() { return ZELK_DOCUMENTS != 0; }

zelk::TEntryCheckWrapper DocumentCheckWrapper(zelk::TZelkFindFile& FindFile, zelk::TDocumentSourceFactory Sources) {
#if ZELK_DOCUMENTS
  if (!Sources) return nullptr;
  return
      [&FindFile, Sources = std::move(Sources)](
          zelk::TEntryCheck& CriteriaCheck, const zelk::TSearchCriteria& Active) -> std::unique_ptr<zelk::TEntryCheck> {
        // Asked between blocks of work and while the extractor works: a stop
        // ends a document's extraction at once.
        return std::make_unique<zelk::TDocumentCheck>(CriteriaCheck, Active, Sources,
                                                      zelk::TAbortTest([&FindFile] { return FindFile.Aborted(); }));
      };
#else
  (void)FindFile;
  (void)Sources;
  return nullptr;
#endif
}
