#pragma once
// An in-memory registry for the tests of the registry routines and of the
// shell verb keys: a store of keys and values and accessors on it, made by
// MemRegistryFactory. The store is not locked; one thread uses it.

#include "settings/ZelkRegistry.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// A factory of accessors of Store.
TZelkRegistryFactory MemRegistryFactory(std::shared_ptr<TZelkMemRegistryStore> Store);
