// No folder change watch on this system: every root is listed as unwatched,
// so its changes are found by periodic refreshes.

#include "FolderChangeWatch.h"

namespace zelk {

class TFolderChangeWatch::TImpl {
public:
  explicit TImpl(std::vector<std::string> Roots) : FRoots(std::move(Roots)) {}
  std::vector<std::string> FRoots;
};

TFolderChangeWatch::TFolderChangeWatch(std::vector<std::string> Roots,
                                       std::function<void(TFolderChanges)> /*OnChanges*/,
                                       TFolderWatchOptions /*Options*/)
    : FImpl(std::make_unique<TImpl>(std::move(Roots))) {}

TFolderChangeWatch::~TFolderChangeWatch() = default;

TFolderChangeWatch::TKind TFolderChangeWatch::Kind() const { return TKind::None; }

std::vector<std::string> TFolderChangeWatch::UnwatchedFolders() const { return FImpl->FRoots; }

std::string TFolderChangeWatch::Problem() const { return "folder change watch not available on this system"; }

bool TFolderChangeWatch::WaitUntilWatching(std::chrono::milliseconds /*Timeout*/) const { return true; }

}  // namespace zelk
