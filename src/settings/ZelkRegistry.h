#pragma once
// A small registry access interface in the manner of a registry object: select
// a root, open a key (optionally creating it and every missing key above it),
// write string values into the open key, close it; delete a key with all of its
// subkeys. Key paths use "\" between their parts and compare without regard to
// letter case; an empty value name means the key's default value.
//
// A Windows build implements IZelkRegistry over the real registry. On other
// platforms there is no system registry: CreateRegistry() gives nullptr unless
// a factory has been installed (tests install one that hands out accessors of a
// TZelkMemRegistryStore).
//
// Threads: an accessor is used by one thread; the in-memory store is not
// locked (only the UI thread uses these objects).

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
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

using TZelkRegistryFactory = std::function<std::unique_ptr<IZelkRegistry>()>;

// A new accessor of the system registry (or of what the installed factory
// gives); nullptr where there is none.
std::unique_ptr<IZelkRegistry> CreateRegistry();
// Installs Factory for CreateRegistry; an empty one restores the default.
void SetRegistryFactory(TZelkRegistryFactory Factory);

// The data of an in-memory registry, shared by the accessors made on it.
class TZelkMemRegistryStore {
public:
  bool KeyExists(TZelkRootKey Root, const QString& Key) const;
  // The value Name of Key, or nothing when the key or the value is missing.
  std::optional<QString> Value(TZelkRootKey Root, const QString& Key, const QString& Name) const;
  // Every key under Root as it was spelt when created, in sorted order.
  QStringList Keys(TZelkRootKey Root) const;

  // Makes every open-for-writing, create and delete fail (a user without rights).
  void SetReadOnly(bool ReadOnly) { FReadOnly = ReadOnly; }
  bool ReadOnly() const { return FReadOnly; }

  // Used by TZelkMemRegistry.
  struct TKey {
    QString Path;                   // as first spelt
    QMap<QString, QString> Values;  // name (lower case) -> value
  };
  TKey* Find(TZelkRootKey Root, const QString& Key);
  TKey* Create(TZelkRootKey Root, const QString& Key);
  bool Delete(TZelkRootKey Root, const QString& Key);

private:
  static QString Normalized(TZelkRootKey Root, const QString& Key);
  QMap<QString, TKey> FKeys;  // normalised "root\path" -> key
  bool FReadOnly = false;
};

// An accessor of a TZelkMemRegistryStore, which must outlive it.
class TZelkMemRegistry final : public IZelkRegistry {
public:
  explicit TZelkMemRegistry(std::shared_ptr<TZelkMemRegistryStore> Store);

  void SetRootKey(TZelkRootKey Root) override { FRoot = Root; }
  bool OpenKey(const QString& Key, bool CanCreate) override;
  bool OpenKeyReadOnly(const QString& Key) override;
  void WriteString(const QString& Name, const QString& Value) override;
  void CloseKey() override;
  bool DeleteKey(const QString& Key) override;

private:
  std::shared_ptr<TZelkMemRegistryStore> FStore;
  TZelkRootKey FRoot = TZelkRootKey::rkCurrentUser;
  QString FOpenKey;  // empty: none open
  bool FOpenForWriting = false;
};
