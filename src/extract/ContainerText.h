#pragma once
// The text of a document kept in several members of its zip container
// (sheets, slides, the chapters of a book), read in one pass and joined in
// the document's order.
//
// ReadMembersInOrder unpacks the members Order names, in whatever order the
// container stores them, turns each into text with ReadOne and joins the
// texts in Order's order, each ending its line, under Limits.MaxText (then
// TooLarge with the text that fit, in order). A member over
// Limits.MaxMemberSize stops the pass (TooLarge with what was read); a
// damaged container or a member ReadOne refuses makes the document
// Unreadable. A member Order names that the container lacks is skipped, or
// makes the document Unreadable when Required.
//
// Cost: one pass; memory is one member's bytes plus the texts.
// Threads: one container per thread.

#include <functional>
#include <string>
#include <vector>

#include "DocumentText.h"
#include "ExtractTypes.h"
#include "ZipContainer.h"

namespace zelk {

// Appends the text of one member's Bytes (its own to change) to Out; false
// with Why when the member is damaged.
using TMemberTextReader = std::function<bool(std::string& Bytes, TDocumentText& Out, std::string& Why)>;

enum class TMissingMembers : uint8_t { Skip, Refuse };

TExtractResult ReadMembersInOrder(TZipContainer& Zip, const std::vector<std::string>& Order,
                                  const TMemberTextReader& ReadOne, const TExtractLimits& Limits,
                                  TMissingMembers Missing);

// The numbered members Prefix<N>Suffix ("ppt/slides/slide" 12 ".xml") of
// Names, by N.
std::vector<std::string> NumberedMembers(const std::vector<std::string>& Names, std::string_view Prefix,
                                         std::string_view Suffix);

}  // namespace zelk
