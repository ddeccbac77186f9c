#pragma once
// Enumerating a folder on Windows, as the system's own enumeration
// does: FindFirstFileExW with the basic information level (no
// short names) and large fetches, wide names end to end. Windows only.

#include <cstdint>
#include <functional>
#include <string>

#include "FindData.h"

namespace zelk {

// Calls OnEntry for every entry of Folder (UTF-8, ending in "\") whose name
// matches Mask under the system's wildcard rules ("*" every name), except "."
// and "..", with the real attribute bits, the three times, the size and
// the name in UTF-8; an OnEntry that answers false ends the enumeration.
// Paths longer than the old limit are read through the "\\?\" prefix. Answers
// the system error that ended the enumeration early (access denied, the
// folder is gone), or 0 when it ran to its end or OnEntry stopped it; a mask
// that matches nothing is no error.
uint32_t EnumerateFolder(const std::string& Folder, const std::string& Mask,
                         const std::function<bool(TFindData&&)>& OnEntry);

// The errno that names a system error best (0 for 0, EIO when none does), so
// that a folder fails alike on both platforms.
int ErrnoOfSystemError(uint32_t Error);

// 0 when Path (UTF-8, may end in "\") is a folder, else the errno of why not:
// ENOENT when nothing is there, ENOTDIR for a file, ELOOP for a symbolic link
// or junction unless FollowLink, EACCES.
int CheckFolder(const std::string& Path, bool FollowLink);

// The volume serial number and the file index of the folder at Path; false
// when it cannot be opened.
bool IdentifyFolder(const std::string& Path, uint64_t& Volume, uint64_t& Index);

}  // namespace zelk
