#pragma once
// The entries of a name index that a target's name masks may select: a
// superset found with substring queries (IndexView.h, which answers as
// NameSearch.h does), which the masks then decide exactly, live, in the
// walk's own code.
//
// Every literal character of a mask ("*" and "?" are the wildcards) meets a
// character of the name, so each run of literal characters occurs in the
// name, compared by the masks' case rule: always without letter case, by the
// folding NameSearch uses. Two exceptions keep the superset sound: a name
// without "." is also matched with "." appended, so trailing dots of a run
// are dropped (the rest still lies in the name); and where the locale is not
// UTF-8, masks fold bytes by the locale's code page, so only an ASCII run
// is used there.
//
// Threads: pure functions over a const searcher. Cost: one Find per mask.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IndexView.h"

namespace zelk {

// The longest usable run of literal characters of Mask (up to a zero byte);
// empty when it has none (the mask "*", "*.*", "?").
std::string LongestMaskFragment(std::string_view Mask);

// The ids of the entries that one of Masks may select, ascending and each
// once; nullopt when a mask has no usable fragment (every entry may match).
std::optional<std::vector<uint32_t>> CandidateEntries(const TIndexView& Search, const std::vector<std::string>& Masks);

}  // namespace zelk
