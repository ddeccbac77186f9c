// Until the extractor's client is built into this library, the extractor's
// sources refuse every document with an exception, so that no failure is
// kept in the text cache and each document is named as unreadable.
// TO BE REMOVED when the client (which defines these) is merged.

#include <stdexcept>

#include "ExtractorSources.h"

namespace zelk {
namespace {

class TMissingExtractor final : public TDocumentSource {
public:
  TExtractResult Extract(const std::string&, const TAbortTest&) override {
    throw std::runtime_error("the document extractor is not part of this build");
  }
};

}  // namespace

TDocumentSourceFactory MakeExtractorSourceFactory() {
  return [] { return std::make_unique<TMissingExtractor>(); };
}

std::string ExtractorVersion() { return "none"; }

}  // namespace zelk
