// The program sets the locale from the environment before anything else and
// then builds the character tables; the tests do the same. They are written
// for a UTF-8 locale, so C.UTF-8 stands in when the environment has none.
#include <clocale>

#include "search/CharTables.h"
#include "platform/CodePage.h"

namespace {
const bool LocaleReady = [] {
  std::setlocale(LC_ALL, "");
  if (!zelk::LocaleIsUtf8()) std::setlocale(LC_ALL, "C.UTF-8");
  zelk::InitCharTables();
  return true;
}();
}  // namespace
