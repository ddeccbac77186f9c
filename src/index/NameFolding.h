#pragma once
// The letter-case folding of names for case-insensitive queries, the rule of
// the name masks: UTF-8 is read character by character and each character is
// folded whole with MatchFoldChar (platform/CharClass.h; "A" finds "a", "Σ"
// finds "σ", but "k" not the Kelvin sign). A byte that does not begin a valid
// UTF-8 sequence (stray, overlong, surrogate, beyond U+10FFFF) stays as it is
// and is a character of its own that equals no real character. The folded
// text of valid UTF-8 is valid UTF-8 again, and it decodes into exactly the
// folded characters, so folded texts can be compared byte by byte.
//
// Threads: pure functions. Cost: one table step per ASCII byte, one case
// mapping lookup per other character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Appends the folded Text to Out.
void AppendFoldedName(std::string_view Text, std::string& Out);
std::string FoldedName(std::string_view Text);
// Whether Text is valid UTF-8 from its first byte to its last.
bool IsValidUtf8(std::string_view Text);
// Text as characters: code points, and 0x110000 + byte for each byte that is
// not part of a valid sequence (so that it equals no code point).
std::vector<uint32_t> Utf8Units(std::string_view Text);

}  // namespace zelk
