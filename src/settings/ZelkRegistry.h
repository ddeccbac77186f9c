#pragma once
// A small registry access interface in the manner of a registry object: select
// a root, open a key (optionally creating it and every missing key above it),
// write string values into the open key, close it; delete a key with all of its
// subkeys. Key paths use "\" between their parts and compare without regard to
// letter case; an empty value name means the key's default value.
//
// A Windows build implements IZelkRegistry over the real registry. On other
// platforms there is no system registry: CreateRegistry() gives nullptr. The
// code that works on registry keys takes a TZelkRegistryFactory, so that tests
// can hand it accessors of an in-memory registry of their own.
//
// Threads: an accessor is used by one thread.

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

enum class TZelkRootKey { rkClassesRoot, rkCurrentUser, rkLocalMachine, rkUsers, rkCurrentConfig };

// Raised by IZelkRegistry::WriteString when the value cannot be written.
class ERegistryException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class IZelkRegistry {
public:
  virtual ~IZelkRegistry() = default;

  // The root that later OpenKey, KeyExists and DeleteKey calls work under.
  virtual void SetRootKey(TZelkRootKey Root) = 0;
  // Opens Key for reading and writing; with CanCreate, creates it and every
  // missing key above it. False when the key is missing (and not created) or
  // cannot be opened. Closes a key opened before.
  virtual bool OpenKey(const QString& Key, bool CanCreate) = 0;
  // Opens Key for reading only; false when it is missing or cannot be opened.
  virtual bool OpenKeyReadOnly(const QString& Key) = 0;
  // Writes a string value into the open key; throws ERegistryException when no
  // key is open for writing or the write fails.
  virtual void WriteString(const QString& Name, const QString& Value) = 0;
  virtual void CloseKey() = 0;
  // Deletes Key with all of its subkeys; true when the key itself was deleted.
  virtual bool DeleteKey(const QString& Key) = 0;
};

// Makes a new registry accessor, or nullptr when there is no registry.
using TZelkRegistryFactory = std::function<std::unique_ptr<IZelkRegistry>()>;

// A new accessor of the system registry; nullptr where there is none.
std::unique_ptr<IZelkRegistry> CreateRegistry();
