#pragma once
// zelkfind --update-index: builds or refreshes the name index of the -p
// folders (each an indexed root) in the index file (--index, else
// DefaultIndexPath()), then exits.
//
// The file's roots among the folders are refreshed, the other folders are
// built, and the file's other roots are kept. A file that is not there is
// made; one that cannot be used (corrupt, truncated, foreign, newer) is named
// on stderr with its fault and rebuilt. A folder that does not exist or is no
// folder is named on stderr and left out (exit 2, the others are indexed).
// Progress goes to stderr only when it is a terminal. Ctrl-C or SIGTERM stops
// the work and leaves the file as it was (exit 128 + the signal).
//
// With --watch the index is then kept fresh until Ctrl-C or SIGTERM: the
// folders a change watch reports are read again, everything the watch cannot
// see is refreshed every 10 minutes, and the file is written after each
// refresh (a failed write is named on stderr, and the next refresh tries
// again). The folder of the index file is not watched, or each write would
// start the next refresh.
//
// Exit: 0 when the index was written, 2 on a failure (nothing to index, the
// file could not be written, a missing folder), 128 + signal when stopped.

#include "CliOptions.h"

namespace zelk::cli {

int UpdateIndex(const TCliOptions& Options);

}  // namespace zelk::cli
