/*
 * Each routine runs its calls on the accessor it is given, or on one it owns for the length of the
 * call, and turns every exception into false.
 */
#include "ZelkRegistryUtils.h"

namespace {

// The given registry object, or a temporary one owned by Holder.
IZelkRegistry* UseRegistry(IZelkRegistry* Reg, std::unique_ptr<IZelkRegistry>& Holder) {
  if (Reg) return Reg;
  Holder = CreateRegistry();
  return Holder.get();
}

}  // namespace

bool WriteRegString(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key, const QString& Name,
                    const QString& Value, bool CanCreate) {
  std::unique_ptr<IZelkRegistry> Temporary;
  IZelkRegistry* R = UseRegistry(Reg, Temporary);
  // R is nullptr only when no accessor was given and CreateRegistry has no registry either.
  if (!R) return false;
  try {
    R->SetRootKey(RootKey);
    if (!R->OpenKey(Key, CanCreate)) return false;
    bool Written = false;
    // The inner try lets CloseKey run after a failed write; the outer one catches SetRootKey,
    // OpenKey or CloseKey throwing.
    try {
      R->WriteString(Name, Value);
      Written = true;
    } catch (...) {
    }
    R->CloseKey();
    return Written;
  } catch (...) {
    return false;
  }
}

bool DeleteRegKey(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key) {
  std::unique_ptr<IZelkRegistry> Temporary;
  IZelkRegistry* R = UseRegistry(Reg, Temporary);
  if (!R) return false;
  try {
    R->SetRootKey(RootKey);
    return R->DeleteKey(Key);
  } catch (...) {
    return false;
  }
}

bool RegKeyExists(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key) {
  std::unique_ptr<IZelkRegistry> Temporary;
  IZelkRegistry* R = UseRegistry(Reg, Temporary);
  if (!R) return false;
  try {
    R->SetRootKey(RootKey);
    const bool Opened = R->OpenKeyReadOnly(Key);
    // The key is closed whether or not the open succeeded; the answer is the result of the open
    // alone.
    R->CloseKey();
    return Opened;
  } catch (...) {
    return false;
  }
}
