#pragma once
// The consumer of a search's checked records: what a walk sink delivers, in
// the order of the single walk, on one thread at a time.
//
// Records: progress, a folder entered (its answer decides what of the folder
// is delivered), an unreadable folder, a match (an entry the check accepted,
// with the record TFileDetails), an entry that could not be read. Level is
// that of the folder concerned (1 for a target). The find-file component
// implements it by firing its events under its lock; a consumer such as an
// exporter or a name index implements it the same way, without a component.
//
// Once Aborted answers true it stays true for the search, and a sink
// delivers nothing more (a record already on its way may still arrive; the
// report drops it).

#include <cstdint>
#include <string>

#include "SearchCriteria.h"
#include "WalkSink.h"

namespace zelk {

class TSearchReport {
public:
  virtual ~TSearchReport() = default;

  virtual bool Aborted() const = 0;
  virtual void Progress(uint16_t Level) = 0;
  virtual TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) = 0;
  virtual void FolderError(const std::string& Folder, uint16_t Level, int Error) = 0;
  virtual void FileMatched(const TFileDetails& Details, uint16_t Level) = 0;
  // Why says in words why Name of Folder could not be read.
  virtual void FileUnreadable(const std::string& Folder, const std::string& Name, const std::string& Why,
                              uint16_t Level) = 0;
};

}  // namespace zelk
