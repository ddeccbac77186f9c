/*
 * Holds registry keys in memory for tests. A store maps a normalised "root\path" text to each
 * key's first spelling and its named string values. Accessors open, write and delete keys through
 * that store. Creating a key creates each key above it, and deleting one removes every key below
 * it. An accessor keeps only the path of its open key and finds the key again on each write, and a
 * read-only store refuses every open for writing, create and delete.
 */
#include "MemRegistry.h"

namespace {

// "a\\b\" and "A\B" name the same key.
QString CleanPath(const QString& Key) {
  // Empty segments from leading, trailing or doubled backslashes drop out: "\A\\B\" splits to A
  // and B and joins as "A\B", and a path of only backslashes gives an empty text.
  QStringList Parts = Key.split(u'\\', Qt::SkipEmptyParts);
  return Parts.join(u'\\');
}

}  // namespace

QString TZelkMemRegistryStore::Normalized(TZelkRootKey Root, const QString& Key) {
  // The root's enum value, as a decimal number, is the prefix, so equal paths under different
  // roots stay distinct, and case folding makes "A\B" and "a\b" one map key.
  return QString::number(static_cast<int>(Root)) + u'\\' + CleanPath(Key).toCaseFolded();
}

TZelkMemRegistryStore::TKey* TZelkMemRegistryStore::Find(TZelkRootKey Root, const QString& Key) {
  // An empty path names the root itself, which is never stored as a key.
  if (CleanPath(Key).isEmpty()) return nullptr;
  auto It = FKeys.find(Normalized(Root, Key));
  return It == FKeys.end() ? nullptr : &It.value();
}

TZelkMemRegistryStore::TKey* TZelkMemRegistryStore::Create(TZelkRootKey Root, const QString& Key) {
  const QString Path = CleanPath(Key);
  if (FReadOnly || Path.isEmpty()) return nullptr;
  // Every key above it comes into being too.
  const QStringList Parts = Path.split(u'\\');
  QString Partial;
  for (const QString& Part : Parts) {
    Partial = Partial.isEmpty() ? Part : Partial + u'\\' + Part;
    const QString Id = Normalized(Root, Partial);
    if (!FKeys.contains(Id)) FKeys.insert(Id, TKey{Partial, {}});
  }
  // The loop has just inserted this entry, so operator[] finds it rather than adding one.
  return &FKeys[Normalized(Root, Path)];
}

bool TZelkMemRegistryStore::Delete(TZelkRootKey Root, const QString& Key) {
  if (FReadOnly || !Find(Root, Key)) return false;
  const QString Id = Normalized(Root, Key);
  // The trailing backslash keeps a sibling such as "AB" when "A" is deleted, while "A\B" and
  // deeper keys go.
  const QString SubkeyPrefix = Id + u'\\';
  for (auto It = FKeys.begin(); It != FKeys.end();) {
    if (It.key() == Id || It.key().startsWith(SubkeyPrefix))
      It = FKeys.erase(It);
    else
      ++It;
  }
  return true;
}

bool TZelkMemRegistryStore::KeyExists(TZelkRootKey Root, const QString& Key) const {
  return FKeys.contains(Normalized(Root, Key)) && !CleanPath(Key).isEmpty();
}

std::optional<QString> TZelkMemRegistryStore::Value(TZelkRootKey Root, const QString& Key, const QString& Name) const {
  auto It = FKeys.constFind(Normalized(Root, Key));
  if (It == FKeys.cend()) return std::nullopt;
  // Names are looked up case-folded, as WriteString stores them.
  auto V = It->Values.constFind(Name.toCaseFolded());
  if (V == It->Values.cend()) return std::nullopt;
  return V.value();
}

QStringList TZelkMemRegistryStore::Keys(TZelkRootKey Root) const {
  QStringList Result;
  // The backslash ends the prefix so that, say, root 1 does not match keys of root 10.
  const QString Prefix = QString::number(static_cast<int>(Root)) + u'\\';
  for (auto It = FKeys.cbegin(); It != FKeys.cend(); ++It)
    if (It.key().startsWith(Prefix)) Result.append(It->Path);
  Result.sort(Qt::CaseInsensitive);
  return Result;
}

TZelkMemRegistry::TZelkMemRegistry(std::shared_ptr<TZelkMemRegistryStore> Store) : FStore(std::move(Store)) {}

bool TZelkMemRegistry::OpenKey(const QString& Key, bool CanCreate) {
  // Closing first means a failed open leaves no key open.
  CloseKey();
  // A read-only store refuses even an existing key, since this open is always for writing.
  if (FStore->ReadOnly()) return false;
  TZelkMemRegistryStore::TKey* Found = FStore->Find(FRoot, Key);
  if (!Found && CanCreate) Found = FStore->Create(FRoot, Key);
  if (!Found) return false;
  FOpenKey = Key;
  FOpenForWriting = true;
  return true;
}

bool TZelkMemRegistry::OpenKeyReadOnly(const QString& Key) {
  CloseKey();
  if (!FStore->Find(FRoot, Key)) return false;
  FOpenKey = Key;
  FOpenForWriting = false;
  return true;
}

void TZelkMemRegistry::WriteString(const QString& Name, const QString& Value) {
  // Looked up again here, so a key deleted since it was opened makes the write throw.
  TZelkMemRegistryStore::TKey* Key = FOpenKey.isEmpty() ? nullptr : FStore->Find(FRoot, FOpenKey);
  if (!Key || !FOpenForWriting || FStore->ReadOnly())
    throw ERegistryException("Failed to set data for '" + Name.toStdString() + "'");
  // insert replaces a value whose name differs only in letter case.
  Key->Values.insert(Name.toCaseFolded(), Value);
}

void TZelkMemRegistry::CloseKey() {
  FOpenKey.clear();
  FOpenForWriting = false;
}

bool TZelkMemRegistry::DeleteKey(const QString& Key) { return FStore->Delete(FRoot, Key); }

TZelkRegistryFactory MemRegistryFactory(std::shared_ptr<TZelkMemRegistryStore> Store) {
  // Each call gives a new accessor, with its own open key and root, sharing this one store.
  return [Store = std::move(Store)] { return std::make_unique<TZelkMemRegistry>(Store); };
}
