#pragma once
// The program's "*" and "?" matchers, always case-insensitive.
//
// WildcardMatch serves the folder filters (Paths) and the name filters
// (Filters). It works byte by byte, folding through AnsiFoldMap: "*" is any
// run of bytes, "?" one byte, except that a "?" after a "*", or one left when
// the text is used up, needs no byte ("ab" matches "ab?", "ac" matches
// "a*?c"). A literal after a star is tried at each of its occurrences, from
// the left. Text and Pattern end at their end or at a zero byte.
// Cost: O(|Text| x |Pattern|) time at worst (tried positions are remembered),
// no allocation for patterns up to 64 bytes.
//
// MaskMatch applies the same rules the way a directory enumeration selects
// names by a mask: a name without "." is tested with "." appended (so "*.*"
// matches every name and "*." the names without an extension) and also as it
// is (so the mask "Makefile" finds Makefile), and in a UTF-8
// locale a character, not a byte, is the unit: a UTF-8 sequence is one
// character for "?", and letters of every script fold by Unicode simple case
// folding of whole characters (MatchFoldChar), the rule the content search
// uses: a final sigma finds a sigma, "i" does not find "İ". Bytes that are not
// valid UTF-8 count as one character each.

#include <string_view>

namespace zelk {

bool WildcardMatch(std::string_view Text, std::string_view Pattern);
bool MaskMatch(std::string_view Name, std::string_view Mask);

}  // namespace zelk
