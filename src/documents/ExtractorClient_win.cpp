/*
 * Gives the extractor client where the extractor is not built: every client answers each document
 * as Unreadable with one fixed reason, so a document search still runs and reports each document
 * it could not read.
 */
#include "ExtractorClient.h"

// The extractor program and its sandbox are built for Linux only.

namespace zelk {

class TExtractorClient::TImpl {};

TExtractorClient::TExtractorClient(TExtractorOptions) : FImpl(std::make_unique<TImpl>()) {}
TExtractorClient::~TExtractorClient() = default;

TExtractResult TExtractorClient::Extract(const std::string&, const TAbortTest&) {
  return {TExtractStatus::Unreadable, "document extraction is not available on this system", {}};
}

TDocumentSourceFactory ExtractorSourceFactory(TExtractorOptions Options) {
  return [Options = std::move(Options)]() -> std::unique_ptr<TDocumentSource> {
    return std::make_unique<TExtractorClient>(Options);
  };
}

std::string ExtractorProgramPath() { return {}; }

}  // namespace zelk
