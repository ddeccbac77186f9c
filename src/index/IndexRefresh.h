#pragma once
// Refreshing a name index: a new index from an old one and the disk, equal to
// what BuildIndex would give now (IndexBuilder.h: ids in walk order, the same
// folders left out) at a fraction of the cost.
//
// RefreshIndex walks every root again, but a folder whose write time equals
// the recorded one is not listed: it keeps its old entries, with the details
// they had when they were recorded (so an entry's size or times may be older
// than the refresh; whoever answers from the index checks each candidate
// live, which makes this sound). Its subfolders are still visited: the folder
// is opened (so a folder that can no longer be read is found) and each
// subfolder takes one statx, to compare its write time. A folder whose write
// time changed, or was never known (it could not be read), is listed afresh;
// a new subfolder is indexed as a build would. An unchanged tree costs no
// listing at all. The roots of Options are refreshed when Old holds them and
// built when it does not; Old's other roots are kept as they are; no roots in
// Options refreshes every root of Old. Roots keep Old's order, new ones
// follow. A refreshed root's LastComplete is the time its walk began.
//
// RefreshFolders refreshes only the folders a change watcher named
// (ChangedFolders: paths with or without the final delimiter): each named
// folder of Old is listed afresh (its entries examined again), new subfolders
// are indexed, gone ones dropped; a named folder that is gone makes its parent
// read again, one that Old does not hold makes its nearest indexed ancestor
// read again; folders outside every root are ignored. Every other folder keeps
// its entries without any system call. When only the named folders changed,
// the result equals RefreshIndex's (details of the named folders' entries
// being newer). LastComplete stays as Old has it; Options.Roots is not used.
//
// Threads and stopping as in BuildIndex. Old must not change meanwhile.

#include <string>
#include <vector>

#include "IndexBuildOptions.h"
#include "NameIndex.h"

namespace zelk {

TNameIndex RefreshIndex(const TNameIndex& Old, const TIndexBuildOptions& Options, TIndexProgress* Progress = nullptr);

TNameIndex RefreshFolders(const TNameIndex& Old, const std::vector<std::string>& ChangedFolders,
                          const TIndexBuildOptions& Options = {}, TIndexProgress* Progress = nullptr);

}  // namespace zelk
