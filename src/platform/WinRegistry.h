#pragma once
// The Windows registry through a small access object, in the manner of the
// registry classes of component libraries: select a root, open a key
// (optionally creating it and every missing key above it), read and write
// string values of the open key, close it; delete a key with all of its
// subkeys. Key paths use "\" between their parts; an empty value name means
// the key's default value. Text is UTF-8 here and wide (REG_SZ) in the
// registry. Windows only.
//
// Threads: one object per thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelk {

enum class TWinRootKey { rkClassesRoot, rkCurrentUser, rkLocalMachine, rkUsers, rkCurrentConfig };

class TWinRegistry {
public:
  TWinRegistry() = default;
  ~TWinRegistry() { CloseKey(); }
  TWinRegistry(const TWinRegistry&) = delete;
  TWinRegistry& operator=(const TWinRegistry&) = delete;

  // The root that later OpenKey, KeyExists and DeleteKey calls work under
  // (HKEY_CURRENT_USER until set). Closes an open key.
  void SetRootKey(TWinRootKey Root);
  // Opens Key for reading and writing; with CanCreate, creates it and every
  // missing key above it. False when the key is missing (and not created) or
  // access is denied. Closes a key opened before.
  bool OpenKey(std::string_view Key, bool CanCreate);
  // Opens Key for reading only.
  bool OpenKeyReadOnly(std::string_view Key);
  bool HasOpenKey() const { return FOpenKey != nullptr; }
  // Writes a REG_SZ value into the open key; false when no key is open for
  // writing or the system refuses.
  bool WriteString(std::string_view Name, std::string_view Value);
  // A string value of the open key; nothing when it is missing or no string.
  std::optional<std::string> ReadString(std::string_view Name) const;
  void CloseKey();
  // Whether Key exists under the root and can be opened for reading.
  bool KeyExists(std::string_view Key) const;
  // Deletes Key with all of its subkeys; true when the key itself is gone.
  bool DeleteKey(std::string_view Key);

private:
  void* RootHandle() const;

  TWinRootKey FRoot = TWinRootKey::rkCurrentUser;
  void* FOpenKey = nullptr;  // HKEY
  bool FWritable = false;
};

}  // namespace zelk
