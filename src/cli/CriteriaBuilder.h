#pragma once
// Fills the engine's criteria from zelkfind's options, the way the search
// window does: clear first, then set what the options name.

#include "CliOptions.h"
#include "search/SearchCriteria.h"

namespace zelk::cli {

void FillCriteria(const TCliOptions& Options, TSearchCriteria& Criteria);

}  // namespace zelk::cli
