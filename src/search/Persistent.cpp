/*
 * Gives the base Assign, which accepts no source and raises EConvertError naming both classes, or
 * nil.
 */
#include "Persistent.h"

namespace zelk {

void TPersistent::Assign(const TPersistent* Source) { AssignError(Source); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string SourceName = Source != nullptr ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

}  // namespace zelk
