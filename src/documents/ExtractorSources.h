#pragma once
// The document sources that run the extractor program zelkextract: the
// search's real source of document text, one per searching thread. The
// extractor's client defines these; a program that searches documents links
// it (a test program links a double of its own instead).
//
// MakeExtractorSourceFactory: each call of the factory starts nothing yet;
// the source it makes runs its own extractor when it is first asked.
// ExtractorVersion: what tells the text of one extractor from another's, part
// of the text cache's key (TextCache.h).

#include <string>

#include "DocumentSource.h"

namespace zelk {

TDocumentSourceFactory MakeExtractorSourceFactory();
std::string ExtractorVersion();

}  // namespace zelk
