// No extractor on Windows yet: documents are not searched there.

#include "DocumentSearch.h"

namespace zelk::cli {

TDocumentSourceFactory DocumentSources() { return {}; }

void SearchInsideDocuments(TZelkFindFile&, TDocumentSourceFactory) {}

}  // namespace zelk::cli
