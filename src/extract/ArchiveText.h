#pragma once
// Archives (zip, tar and its compressed forms, 7z, single compressed files)
// read with libarchive: each member a part of the result, documents inside
// read in turn through Nested.

#include <functional>
#include <string>
#include <string_view>

#include "ExtractTypes.h"

namespace zelk {

// Reads a document found inside an archive, Depth levels deep.
using TNestedReader = std::function<TExtractResult(std::string_view Name, std::string_view Bytes, unsigned Depth)>;

TExtractResult ExtractArchiveBytes(std::string_view Name, std::string_view Bytes, const TExtractLimits& Limits,
                                   unsigned Depth, const TNestedReader& Nested);
TExtractResult ExtractArchiveFile(const std::string& Path, const TExtractLimits& Limits, const TNestedReader& Nested);

}  // namespace zelk
