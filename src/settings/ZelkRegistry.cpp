#include "ZelkRegistry.h"

std::unique_ptr<IZelkRegistry> CreateRegistry() {
  // No system registry here; a Windows build returns its registry accessor.
  return nullptr;
}
