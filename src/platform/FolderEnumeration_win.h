#pragma once
// Enumerating a folder on Windows, as the original platform's own
// enumeration does: FindFirstFileExW with the basic information level (no
// short names) and large fetches, wide names end to end. Windows only.

#include <cstdint>
#include <functional>
#include <string>

#include "FindData.h"

namespace zelk {

// Calls OnEntry for every entry of Folder (UTF-8, ending in "\") whose name
// matches Mask under the system's wildcard rules ("*" every name), except "."
// and "..", with the real attribute bits, the three FILETIMEs, the size and
// the name in UTF-8; an OnEntry that answers false ends the enumeration.
// Paths longer than the old limit are read through the "\\?\" prefix. Answers
// the system error that ended the enumeration early (access denied, the
// folder is gone), or 0 when it ran to its end or OnEntry stopped it; a mask
// that matches nothing is no error.
uint32_t EnumerateFolder(const std::string& Folder, const std::string& Mask,
                         const std::function<bool(TFindData&&)>& OnEntry);

}  // namespace zelk
