// zelkfind's extractor sources replaced by the double of the document tests,
// for running zelkfind --documents end to end without the extractor.

#include "documents/DoubleDocumentSource.h"
#include "documents/ExtractorSources.h"

namespace zelk {

TDocumentSourceFactory MakeExtractorSourceFactory() { return test::DoubleDocumentSources(); }

std::string ExtractorVersion() { return "double"; }

}  // namespace zelk
