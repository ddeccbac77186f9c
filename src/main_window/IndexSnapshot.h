#pragma once
// TIndexSnapshot: what a search may answer from instead of walking the
// folders: a name index that never changes (a fresher one is a new object)
// and when it was last brought up to date. Made by TIndexService
// (IndexService.h), taken by TSearchController for each search.

#include <QDateTime>

#include <memory>

namespace zelk {
class TIndexedSearch;
}  // namespace zelk

struct TIndexSnapshot {
  // Null when there is no usable index: searches walk the folders.
  std::shared_ptr<const zelk::TIndexedSearch> Index;
  // The start of the build or refresh that made it; invalid when not known.
  QDateTime UpdatedAt;
};
