#pragma once
// Watches the folders under a set of roots and reports, in batches, the
// folders that changed: a folder whose listing changed (an entry created,
// deleted or renamed in it, or moved in or out), and the folder of an entry
// whose content or details changed (written to, times, mode, owner).
//
// Linux, two ways, chosen when the watch starts:
//   Fanotify  one filesystem mark per file system of the roots and of the
//             file systems mounted under them, with events naming the folder
//             by its file handle (FAN_REPORT_DFID_NAME); needs CAP_SYS_ADMIN
//             and CAP_DAC_READ_SEARCH (root). It sees whole file systems, so
//             events outside the roots are dropped; it costs no watch per
//             folder. It is used when every root's file system takes a mark;
//             a file system mounted under a root that does not (no file
//             handles) is listed as unwatched.
//   Inotify   one watch per folder under the roots, taken breadth first by a
//             walk on the watch's thread after the constructor returns (new
//             folders get their watches as they appear, and are reported with
//             every folder under them, as entries may have arrived before the
//             watch). At most WatchBudget watches (by default half of
//             /proc/sys/fs/inotify/max_user_watches, the limit shared by every
//             program of the user): a folder that gets no watch (over budget,
//             refused by the system) is listed in UnwatchedFolders with
//             everything under it, the walk does not go into it, and its
//             changes are found only by a periodic refresh. Symbolic links are
//             not followed. The roots themselves must stay in place: a moved
//             or deleted root is not followed.
// Both leave out pseudo and network file systems mounted under a root (proc,
// sysfs, nfs, cifs, ...), as the index does; a root that lies on one is
// watched as any other.
// Windows (and any other system): no watch; Kind() is None, Problem() says
// so and every root is listed as unwatched.
//
// Batches: a batch opens at the first change after the last report and is
// reported BatchDelay later, with each folder once (sorted). When the system
// dropped events (its queue overflowed) the batch says Overflow and holds the
// roots: everything under them may have changed. With inotify the walk then
// also runs again, to watch folders whose creation was missed.
//
// Cost: fanotify turns each changed folder into a path once per batch (a
// handle lookup and a readlink), also for folders outside the roots, which
// busy file systems produce; inotify reads every folder under the roots
// once at start and holds about 1 KiB of kernel memory per watch.
//
// Paths are reported under the roots as given (a root reached through a
// symbolic link is reported under the link's path). A reported folder may be
// gone by the time the report is read.
//
// Threads: one thread of the watch's own; OnChanges runs on it, one call at a
// time, and should return quickly (the system queues events meanwhile, and
// overflows when it waits too long). The destructor wakes the thread through
// an event descriptor and joins it, also while the inotify walk runs (it asks
// between folders); OnChanges is not called after the destructor returns.
// Kind, Problem, UnwatchedFolders and WaitUntilWatching may be called from any
// thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

struct TFolderChanges {
  std::vector<std::string> Folders;
  bool Overflow = false;  // events were lost: Folders holds the roots, everything under them may have changed
};

struct TFolderWatchOptions {
  bool ForceInotify = false;                  // skip fanotify even where it would work
  size_t WatchBudget = 0;                     // most inotify watches; 0: half the user's limit
  std::chrono::milliseconds BatchDelay{250};  // from a batch's first change to its report
  std::vector<std::string> IgnoredFolders;    // changes in these folders and under them are not reported
};

class TFolderChangeWatch {
public:
  enum class TKind { Fanotify, Inotify, None };

  // Starts watching; returns at once (the inotify walk runs on the watch's
  // thread, see WaitUntilWatching). Roots that do not exist are listed as
  // unwatched and named in Problem.
  TFolderChangeWatch(std::vector<std::string> Roots, std::function<void(TFolderChanges)> OnChanges,
                     TFolderWatchOptions Options = {});
  ~TFolderChangeWatch();  // stops and joins the thread
  TFolderChangeWatch(const TFolderChangeWatch&) = delete;
  TFolderChangeWatch& operator=(const TFolderChangeWatch&) = delete;

  TKind Kind() const;
  // Folders whose changes are not watched, each with everything under it;
  // a periodic refresh has to look at them. Grows while the walk runs and as
  // folders appear beyond the budget.
  std::vector<std::string> UnwatchedFolders() const;
  // Why fanotify was not used, and what else went wrong (empty when nothing).
  std::string Problem() const;
  // Waits until every folder is watched or listed as unwatched (with
  // inotify, the end of the first walk), at most Timeout; true when so.
  bool WaitUntilWatching(std::chrono::milliseconds Timeout) const;

private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
};

const char* FolderWatchKindName(TFolderChangeWatch::TKind Kind);  // "fanotify", "inotify", "none"

// Whether Path is Folder or lies under it, by whole names ("/a/bc" is not
// under "/a/b"). Folder may end in a delimiter; "/" holds every absolute path.
bool PathIsWithin(std::string_view Path, std::string_view Folder);

}  // namespace zelk
