#pragma once
// The index file on disk.
//
// SaveIndex writes the whole index to a new file beside Path (its name plus
// ".tmp-" and a unique part), flushes it to the disk and renames it over
// Path, so that readers see the old file or the new one, never a mix; on any
// failure the temporary file is removed and an older file at Path stays as
// it was (platform/WholeFile.h). Missing folders of Path are created (mode
// 0700). The file is only for its owner (mode 0600 on POSIX): it reveals
// file names. Cost: the encoded size in memory once more.
//
// LoadIndex checks and decodes the file at Path (IndexFormat.h), read through
// a mapping that is let go before it returns (no copy of the file in
// memory); every failure has its TIndexError and a message that names the
// file, and leaves Out empty; the caller then rebuilds the index.
//
// OpenIndex maps the file at Path read-only and opens a TIndexView on it
// (IndexView.h): the way a query answers without reading the whole file.
// Failures as with LoadIndex, and Out is then empty. The file is replaced by
// SaveIndex, never changed in place, so a mapping stays valid and unchanged
// while a refresh writes a new file. Damage found later, while the view
// reads, is thrown as TIndexDamaged.
//
// DefaultIndexPath: $XDG_CACHE_HOME/zelk/names.zelkidx when that variable
// holds an absolute path, else ~/.cache/zelk/names.zelkidx; on Windows
// %LOCALAPPDATA%\zelk\names.zelkidx.
//
// Threads: safe to call from any thread; two writers of one Path race only
// for which complete file wins.

#include <string>

#include "IndexFormat.h"
#include "IndexView.h"
#include "NameIndex.h"
#include "platform/MappedFile.h"

namespace zelk {

std::string DefaultIndexPath();
TIndexStatus SaveIndex(const TNameIndex& Index, const std::string& Path);
TIndexStatus LoadIndex(const std::string& Path, TNameIndex& Out);

// An index file mapped into memory and the view that answers from it.
class TMappedIndex {
public:
  const TIndexView& View() const { return FView; }

private:
  friend TIndexStatus OpenIndex(const std::string& Path, TMappedIndex& Out);
  TMappedFile FFile;  // declared first: the view reads it until the end
  TIndexView FView;
};

TIndexStatus OpenIndex(const std::string& Path, TMappedIndex& Out);

}  // namespace zelk
