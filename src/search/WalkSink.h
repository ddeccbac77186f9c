#pragma once
// The folder walk's output: the records it produces, in walk order, and the
// one interface that takes them.
//
// TFolderWalk (FolderWalk.h) walks the targets of a search and hands every
// record to a TWalkSink on the walking thread, in the order of the walk:
//   Progress       a folder is about to be entered and counts as progress;
//   FolderEntered  a folder passed the folder filters and is entered; the
//                  answer says what of it the walk may leave out;
//   FolderError    a folder is there but could not be read (wholly or in part);
//   Entries        the entries of a folder's listing that the target's masks
//                  select, in listing order, to be checked and reported.
// What happens to a record is the sink's concern alone; the walk has no
// branch for any kind of sink:
//   - TSequentialSink checks the entries as they come and delivers every
//     record at once, in the walking thread;
//   - TOrderedParallelSink checks the entries on a pool of threads and
//     delivers the records in the order above, on the thread that runs it,
//     with a bounded number of records waiting;
//   - a sink that builds a name index takes the records as they come, answers
//     fiNone, keeps the names of the selected entries (every entry under the
//     mask "*") and checks nothing.
// Checking entries is a separate concern (TEntryCheck, EntryCheck.h), and so
// is delivering the checked records to the consumer (TSearchReport,
// SearchReport.h): a sink composes a walk, a check and a report.
//
// Threads: Run is called on the thread that delivers; the records arrive on
// the walking thread, which is the same thread unless the sink runs the walk
// elsewhere; Wake may be called from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NameMask.h"
#include "platform/DirectoryReader.h"

namespace zelk {

// What the answer to a folder leaves out of it.
enum TFolderIgnore : uint8_t {
  fiNone,               // search the entries and the subfolders
  fiJustThis,           // skip the folder's own entries, still descend
  fiJustSubfolders,     // search the entries, do not descend
  fiThisAndSubfolders,  // skip both
};

// The entries of one folder that a walk hands over: those of Listing that
// Masks select. Valid for the call only.
struct TFolderEntries {
  const std::string& Folder;  // ends in "/"
  uint16_t Level;             // 1 for a target folder
  TDirListing& Listing;
  const std::vector<TNameMask>& Masks;

  bool Selects(const TDirEntry& Entry) const { return AnyMaskSelects(Masks, Entry.Name()); }
};

class TWalkSink {
public:
  virtual ~TWalkSink() = default;

  // Runs Walk, a walk that hands its records to this sink, and returns once
  // every record it handed over has been delivered or the search has stopped.
  // Passes on an exception of the walk, of a check or of the delivery.
  virtual void Run(const std::function<void()>& Walk) = 0;
  // Whether the walk is to end now (the search was aborted, or the sink
  // failed). Asked by the walk between folders and between entries.
  virtual bool Stopped() const = 0;
  // Ends the sink's waits at once: the search was aborted. Any thread.
  virtual void Wake() = 0;

  // The records, on the walking thread. Folder ends in "/"; Level is that of
  // the folder concerned (1 for a target).
  virtual void Progress(uint16_t Level) = 0;
  // A sink that delivers later answers fiNone and leaves out, when it
  // delivers, what the consumer's answer excludes.
  virtual TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) = 0;
  virtual void FolderError(const std::string& Folder, uint16_t Level, int Error) = 0;
  virtual void Entries(const TFolderEntries& Entries) = 0;
};

}  // namespace zelk
