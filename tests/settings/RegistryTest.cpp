// The registry routines over the in-memory registry, and the shell verb keys
// that a Windows build writes through them.

#include "MemRegistry.h"

#include "settings/GlobalFuncs.h"
#include "settings/ZelkRegistry.h"
#include "settings/ZelkRegistryShellVerbs.h"
#include "settings/ZelkRegistryUtils.h"

#include <gtest/gtest.h>

namespace {

// Every test works under the classes root; a key under another root is a different key in the
// store.
constexpr TZelkRootKey kRoot = TZelkRootKey::rkClassesRoot;
const QString kProgram = QStringLiteral("C:\\Program Files\\Zelk Tools\\zelksearch.exe");

class RegistryTest : public ::testing::Test {
protected:
  // Reads the value with an empty name of Key under kRoot, or nothing when the key or the value is
  // missing.
  std::optional<QString> Default(const QString& Key) const { return FStore->Value(kRoot, Key, QString()); }

  std::shared_ptr<TZelkMemRegistryStore> FStore = std::make_shared<TZelkMemRegistryStore>();
  // A registry object on the store, as the routines are handed one.
  TZelkMemRegistry FRegistry{FStore};
  TZelkRegistryFactory FFactory = MemRegistryFactory(FStore);
  // The verb routines over registry keys of the store.
  TShellVerbsFactory FVerbs = [Factory = FFactory] { return std::make_unique<TZelkRegistryShellVerbs>(Factory); };
};

TEST_F(RegistryTest, WriteRegStringCreatesKeysOnlyWhenAllowed) {
  // With creation not allowed and no such key, the write fails and leaves no key.
  EXPECT_FALSE(WriteRegString(&FRegistry, kRoot, QStringLiteral("A\\B"), QString(), QStringLiteral("v"), false));
  EXPECT_FALSE(FStore->KeyExists(kRoot, QStringLiteral("A\\B")));

  EXPECT_TRUE(WriteRegString(&FRegistry, kRoot, QStringLiteral("A\\B"), QString(), QStringLiteral("v"), true));
  // Creating "A\B" also created its parent "A".
  EXPECT_TRUE(FStore->KeyExists(kRoot, QStringLiteral("A")));
  EXPECT_EQ(Default(QStringLiteral("a\\b")), QStringLiteral("v"));  // key names ignore letter case

  // A second accessor, left at its default root, still writes under kRoot, and with the key
  // already there needs no creation.
  TZelkMemRegistry Own(FStore);
  EXPECT_TRUE(WriteRegString(&Own, kRoot, QStringLiteral("A\\B"), QStringLiteral("Named"), QStringLiteral("w"), false));
  EXPECT_EQ(FStore->Value(kRoot, QStringLiteral("A\\B"), QStringLiteral("Named")), QStringLiteral("w"));
  // Nothing went to the current-user root.
  EXPECT_FALSE(FStore->KeyExists(TZelkRootKey::rkCurrentUser, QStringLiteral("A\\B")));
}

TEST_F(RegistryTest, DeleteRegKeyTakesSubkeysAndAnswersWhetherItDeleted) {
  ASSERT_TRUE(WriteRegString(&FRegistry, kRoot, QStringLiteral("A\\B\\C"), QString(), QStringLiteral("v"), true));
  // "AB" shares the first letter of "A" but is no subkey of it, so deletion must leave it.
  ASSERT_TRUE(WriteRegString(&FRegistry, kRoot, QStringLiteral("AB"), QString(), QStringLiteral("sibling"), true));
  EXPECT_TRUE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("A\\B")));
  EXPECT_FALSE(RegKeyExists(&FRegistry, kRoot, QStringLiteral("A\\B\\C")));
  EXPECT_TRUE(RegKeyExists(&FRegistry, kRoot, QStringLiteral("A")));
  EXPECT_TRUE(RegKeyExists(&FRegistry, kRoot, QStringLiteral("AB")));
  // The key is already gone, so a second delete answers false.
  EXPECT_FALSE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("A\\B")));
}

TEST_F(RegistryTest, FailuresAnswerFalseAndThrowNothing) {
  // Every create, delete and open for writing now fails in the store.
  FStore->SetReadOnly(true);
  EXPECT_FALSE(WriteRegString(&FRegistry, kRoot, QStringLiteral("A"), QString(), QStringLiteral("v"), true));
  EXPECT_FALSE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("A")));

  // No registry on this platform: the routines make none and answer false.
  EXPECT_EQ(CreateRegistry(), nullptr);
  EXPECT_FALSE(WriteRegString(nullptr, kRoot, QStringLiteral("A"), QString(), QStringLiteral("v"), true));
  EXPECT_FALSE(DeleteRegKey(nullptr, kRoot, QStringLiteral("A")));
  EXPECT_FALSE(RegKeyExists(nullptr, kRoot, QStringLiteral("A")));
  // A verbs object built without a factory has no registry to write to.
  EXPECT_FALSE(TZelkRegistryShellVerbs().AddLocateVerb());
}

TEST_F(RegistryTest, FolderVerbWritesTheFourKeys) {
  TZelkRegistryShellVerbs Verbs(FFactory);
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  EXPECT_TRUE(Verbs.AddFolderVerb(kProgram));
  // The program path is quoted because it holds blanks, and "%1" is quoted for folder paths with
  // blanks.
  const QString Command = QStringLiteral("\"C:\\Program Files\\Zelk Tools\\zelksearch.exe\" \"%1\"");
  EXPECT_EQ(Default(QStringLiteral("Directory\\shell\\ZelkSearch")), QStringLiteral("Zarvo文件搜索(&T)"));
  EXPECT_EQ(Default(QStringLiteral("Directory\\shell\\ZelkSearch\\command")), Command);
  EXPECT_EQ(Default(QStringLiteral("Drive\\shell\\ZelkSearch")), QStringLiteral("Zarvo文件搜索(&T)"));
  EXPECT_EQ(Default(QStringLiteral("Drive\\shell\\ZelkSearch\\command")), Command);
  EXPECT_TRUE(Verbs.FolderVerbRegistered());

  // Again, from a moved program: the same keys, the new path, nothing more.
  const QStringList KeysBefore = FStore->Keys(kRoot);
  EXPECT_TRUE(Verbs.AddFolderVerb(QStringLiteral("D:\\zelksearch.exe")));
  EXPECT_EQ(FStore->Keys(kRoot), KeysBefore);
  EXPECT_EQ(Default(QStringLiteral("Drive\\shell\\ZelkSearch\\command")),
            QStringLiteral("\"D:\\zelksearch.exe\" \"%1\""));
}

TEST_F(RegistryTest, FolderVerbQueryAsksTheDirectoryKeyOnly) {
  TZelkRegistryShellVerbs Verbs(FFactory);
  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  // With the drive verb gone, the query still answers true because only the directory key is
  // asked.
  ASSERT_TRUE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("Drive\\shell\\ZelkSearch")));
  EXPECT_TRUE(Verbs.FolderVerbRegistered());

  // Adding again restores all four keys before the directory key is deleted.
  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  ASSERT_TRUE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("Directory\\shell\\ZelkSearch")));
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
}

TEST_F(RegistryTest, RemovingTheFolderVerbRemovesBothEvenWhenOneIsMissing) {
  TZelkRegistryShellVerbs Verbs(FFactory);
  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  // Removal must take the drive keys even though the directory key is gone already.
  ASSERT_TRUE(DeleteRegKey(&FRegistry, kRoot, QStringLiteral("Directory\\shell\\ZelkSearch")));
  EXPECT_TRUE(Verbs.RemoveFolderVerb());
  // No key whose spelling contains the verb name is left.
  EXPECT_TRUE(FStore->Keys(kRoot).filter(QStringLiteral("ZelkSearch")).isEmpty());
  EXPECT_TRUE(Verbs.RemoveFolderVerb());  // nothing there: nothing happens
}

TEST_F(RegistryTest, LocateVerbRunsTheFileManagerOnly) {
  TZelkRegistryShellVerbs Verbs(FFactory);
  EXPECT_TRUE(Verbs.AddLocateVerb());
  EXPECT_EQ(Default(QStringLiteral("*\\shell\\OpenFilePath")), QStringLiteral("打开所在文件夹(&O)"));
  const auto Command = Default(QStringLiteral("*\\shell\\OpenFilePath\\Command"));
  EXPECT_EQ(Command, QStringLiteral("explorer.exe /e, /select, \"%1\""));
  // 30 characters: 12 for explorer.exe, 3 blanks, 3 for "/e,", 8 for "/select," and 4 for the
  // quoted "%1", so nothing trails the command.
  EXPECT_EQ(Command->size(), 30);
  // The subkey keeps its capital C as spelt when created.
  EXPECT_TRUE(FStore->Keys(kRoot).contains(QStringLiteral("*\\shell\\OpenFilePath\\Command")));
  EXPECT_TRUE(Verbs.LocateVerbRegistered());
  EXPECT_TRUE(Verbs.RemoveLocateVerb());
  EXPECT_FALSE(Verbs.LocateVerbRegistered());
  EXPECT_FALSE(FStore->KeyExists(kRoot, QStringLiteral("*\\shell\\OpenFilePath\\Command")));
}

TEST_F(RegistryTest, WithoutRightsNothingIsWrittenAndNothingThrown) {
  FStore->SetReadOnly(true);
  // The store refuses writing, so every routine must answer false without throwing and leave the
  // store empty.
  EXPECT_FALSE(RegisterExplorerMenu(true, FVerbs));
  EXPECT_FALSE(RegisterLocateItem(true, FVerbs));
  EXPECT_FALSE(ExplorerMenuRegistered(FVerbs));
  EXPECT_FALSE(LocateItemRegistered(FVerbs));
  EXPECT_TRUE(FStore->Keys(kRoot).isEmpty());
}

TEST_F(RegistryTest, GlobalRoutinesWriteTheRunningProgramsPath) {
  EXPECT_TRUE(RegisterExplorerMenu(true, FVerbs));
  EXPECT_TRUE(ExplorerMenuRegistered(FVerbs));
  EXPECT_EQ(Default(QStringLiteral("Directory\\shell\\ZelkSearch\\command")),
            u'"' + RunningExecutablePath() + QStringLiteral("\" \"%1\""));
  EXPECT_TRUE(RegisterExplorerMenu(false, FVerbs));
  EXPECT_FALSE(ExplorerMenuRegistered(FVerbs));
  // Unregistering removes every folder-verb key.
  EXPECT_TRUE(FStore->Keys(kRoot).filter(QStringLiteral("ZelkSearch")).isEmpty());
}

}  // namespace
