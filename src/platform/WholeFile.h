#pragma once
// Whole private files: read at once, and written so that a reader sees the
// old file or the new one, never a mix.
//
// WriteWholeFileReplacing writes Bytes to a new file beside Path (its name
// plus ".tmp-" and a unique part), flushes it to the disk and renames it over
// Path; on any failure the temporary file is removed and an older file at
// Path stays as it was. Missing folders of Path are created for their owner
// only (mode 0700) and the file is for its owner only (mode 0600) on POSIX.
//
// Threads: safe from any thread; two writers of one Path race only for which
// complete file wins.

#include <string>
#include <string_view>

namespace zelk {

enum class TWholeFileError { None, NotFound, Failed };

struct TWholeFileStatus {
  TWholeFileError Error = TWholeFileError::None;
  std::string Detail;  // the failed step and the system's words, e.g. "rename: Is a directory"
  bool Ok() const { return Error == TWholeFileError::None; }
};

// The whole regular file at Path; NotFound when nothing is there.
TWholeFileStatus ReadWholeFile(const std::string& Path, std::string& Bytes);
TWholeFileStatus WriteWholeFileReplacing(const std::string& Path, std::string_view Bytes);

// The user's folder for caches, without a final delimiter:
// $XDG_CACHE_HOME when it holds an absolute path, else ~/.cache (POSIX);
// %LOCALAPPDATA%, else the profile's AppData\Local (Windows).
std::string UserCacheFolder();

}  // namespace zelk
