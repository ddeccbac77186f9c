#pragma once
// Reading the text of a document file: the one entry of the format readers
// (PDF, Office Open XML, OpenDocument, EPUB, archives), used by the extractor
// program zelkextract. The format libraries are linked only there.
//
// ExtractFile reads the file at Path by its kind (DocumentKindOf of its
// name); ExtractBytes reads a document or archive that is already in memory
// (a member of an archive), Depth levels deep (0: a file on disk). Both obey
// Limits (ExtractTypes.h) and never throw: a damaged or hostile document is
// TExtractStatus::Unreadable or TooLarge with the reason in Why.
//
// Threads: safe to call from several threads at once.

#include <string>
#include <string_view>

#include "ExtractTypes.h"

namespace zelk {

TExtractResult ExtractFile(const std::string& Path, const TExtractLimits& Limits = {});
TExtractResult ExtractBytes(std::string_view Name, std::string_view Bytes, const TExtractLimits& Limits,
                            unsigned Depth);

}  // namespace zelk
