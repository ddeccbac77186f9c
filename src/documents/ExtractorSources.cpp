#include "ExtractorSources.h"

#include "ExtractorClient.h"
#include "extract/ExtractProtocol.h"

namespace zelk {

TDocumentSourceFactory MakeExtractorSourceFactory() { return ExtractorSourceFactory(TExtractorOptions{}); }

// The program's version and the protocol's: the text of a document changes
// only with the extractor that reads it.
std::string ExtractorVersion() {
  return std::string("zelkextract ") + ZELK_VERSION + " protocol " + std::to_string(ExtractProtocolVersion);
}

}  // namespace zelk
