#pragma once
// Checks the folder entries of -p before the engine sees them: the engine
// takes them as the window's folder field does (a level that is no number
// is ignored, one beyond 65535 is cut), which would search something else
// than asked for without a word.

#include <string>

namespace zelk::cli {

// The error text for the value of Option (";"-separated folder entries, each
// with an optional level mark, see FileCriteria.h), or empty when it is
// sound: at least one folder, and every mark "N>", "MIN-MAX>" (numbers from
// 0 to 65535, MIN at most MAX unless MAX is 0), ">" or "<".
std::string CheckPathSpecs(const std::string& Option, const std::string& Value);

}  // namespace zelk::cli
