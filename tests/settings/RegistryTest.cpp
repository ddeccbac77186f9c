// The registry routines over the in-memory registry, and the shell verb keys
// that a Windows build writes through them.

#include "settings/GlobalFuncs.h"
#include "settings/ZelkRegistry.h"
#include "settings/ZelkRegistryShellVerbs.h"
#include "settings/ZelkRegistryUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr TZelkRootKey kRoot = TZelkRootKey::rkClassesRoot;
const QString kProgram = QStringLiteral("C:\\Program Files\\Zelk Tools\\zelksearch.exe");

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    FStore = std::make_shared<TZelkMemRegistryStore>();
    SetRegistryFactory([Store = FStore] { return std::make_unique<TZelkMemRegistry>(Store); });
  }
  void TearDown() override {
    SetRegistryFactory({});
    SetShellVerbs(nullptr);
  }
  std::optional<QString> Default(const QString& Key) const { return FStore->Value(kRoot, Key, QString()); }

  std::shared_ptr<TZelkMemRegistryStore> FStore;
};

TEST_F(RegistryTest, WriteRegStringCreatesKeysOnlyWhenAllowed) {
  EXPECT_FALSE(WriteRegString(nullptr, kRoot, QStringLiteral("A\\B"), QString(), QStringLiteral("v"), false));
  EXPECT_FALSE(FStore->KeyExists(kRoot, QStringLiteral("A\\B")));

  EXPECT_TRUE(WriteRegString(nullptr, kRoot, QStringLiteral("A\\B"), QString(), QStringLiteral("v"), true));
  EXPECT_TRUE(FStore->KeyExists(kRoot, QStringLiteral("A")));
  EXPECT_EQ(Default(QStringLiteral("a\\b")), QStringLiteral("v"));  // key names ignore letter case

  TZelkMemRegistry Own(FStore);
  EXPECT_TRUE(WriteRegString(&Own, kRoot, QStringLiteral("A\\B"), QStringLiteral("Named"), QStringLiteral("w"), false));
  EXPECT_EQ(FStore->Value(kRoot, QStringLiteral("A\\B"), QStringLiteral("Named")), QStringLiteral("w"));
  EXPECT_FALSE(FStore->KeyExists(TZelkRootKey::rkCurrentUser, QStringLiteral("A\\B")));
}

TEST_F(RegistryTest, DeleteRegKeyTakesSubkeysAndAnswersWhetherItDeleted) {
  ASSERT_TRUE(WriteRegString(nullptr, kRoot, QStringLiteral("A\\B\\C"), QString(), QStringLiteral("v"), true));
  ASSERT_TRUE(WriteRegString(nullptr, kRoot, QStringLiteral("AB"), QString(), QStringLiteral("sibling"), true));
  EXPECT_TRUE(DeleteRegKey(nullptr, kRoot, QStringLiteral("A\\B")));
  EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral("A\\B\\C")));
  EXPECT_TRUE(RegKeyExists(kRoot, QStringLiteral("A")));
  EXPECT_TRUE(RegKeyExists(kRoot, QStringLiteral("AB")));
  EXPECT_FALSE(DeleteRegKey(nullptr, kRoot, QStringLiteral("A\\B")));
}

TEST_F(RegistryTest, FailuresAnswerFalseAndThrowNothing) {
  FStore->SetReadOnly(true);
  EXPECT_FALSE(WriteRegString(nullptr, kRoot, QStringLiteral("A"), QString(), QStringLiteral("v"), true));
  EXPECT_FALSE(DeleteRegKey(nullptr, kRoot, QStringLiteral("A")));

  SetRegistryFactory({});  // no registry on this platform
  EXPECT_EQ(CreateRegistry(), nullptr);
  EXPECT_FALSE(WriteRegString(nullptr, kRoot, QStringLiteral("A"), QString(), QStringLiteral("v"), true));
  EXPECT_FALSE(DeleteRegKey(nullptr, kRoot, QStringLiteral("A")));
  EXPECT_FALSE(RegKeyExists(kRoot, QStringLiteral("A")));
}

TEST_F(RegistryTest, FolderVerbWritesTheFourKeys) {
  TZelkRegistryShellVerbs Verbs;
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  EXPECT_TRUE(Verbs.AddFolderVerb(kProgram));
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
  TZelkRegistryShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  ASSERT_TRUE(DeleteRegKey(nullptr, kRoot, QStringLiteral("Drive\\shell\\ZelkSearch")));
  EXPECT_TRUE(Verbs.FolderVerbRegistered());

  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  ASSERT_TRUE(DeleteRegKey(nullptr, kRoot, QStringLiteral("Directory\\shell\\ZelkSearch")));
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
}

TEST_F(RegistryTest, RemovingTheFolderVerbRemovesBothEvenWhenOneIsMissing) {
  TZelkRegistryShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(kProgram));
  ASSERT_TRUE(DeleteRegKey(nullptr, kRoot, QStringLiteral("Directory\\shell\\ZelkSearch")));
  EXPECT_TRUE(Verbs.RemoveFolderVerb());
  EXPECT_TRUE(FStore->Keys(kRoot).filter(QStringLiteral("ZelkSearch")).isEmpty());
  EXPECT_TRUE(Verbs.RemoveFolderVerb());  // nothing there: nothing happens
}

TEST_F(RegistryTest, LocateVerbRunsTheFileManagerOnly) {
  TZelkRegistryShellVerbs Verbs;
  EXPECT_TRUE(Verbs.AddLocateVerb());
  EXPECT_EQ(Default(QStringLiteral("*\\shell\\OpenFilePath")), QStringLiteral("打开所在文件夹(&O)"));
  const auto Command = Default(QStringLiteral("*\\shell\\OpenFilePath\\Command"));
  EXPECT_EQ(Command, QStringLiteral("explorer.exe /e, /select, \"%1\""));
  EXPECT_EQ(Command->size(), 30);
  EXPECT_TRUE(FStore->Keys(kRoot).contains(QStringLiteral("*\\shell\\OpenFilePath\\Command")));
  EXPECT_TRUE(Verbs.LocateVerbRegistered());
  EXPECT_TRUE(Verbs.RemoveLocateVerb());
  EXPECT_FALSE(Verbs.LocateVerbRegistered());
  EXPECT_FALSE(FStore->KeyExists(kRoot, QStringLiteral("*\\shell\\OpenFilePath\\Command")));
}

TEST_F(RegistryTest, WithoutRightsNothingIsWrittenAndNothingThrown) {
  FStore->SetReadOnly(true);
  SetShellVerbs(std::make_unique<TZelkRegistryShellVerbs>());
  EXPECT_FALSE(RegisterExplorerMenu(true));
  EXPECT_FALSE(RegisterLocateItem(true));
  EXPECT_FALSE(ExplorerMenuRegistered());
  EXPECT_FALSE(LocateItemRegistered());
  EXPECT_TRUE(FStore->Keys(kRoot).isEmpty());
}

TEST_F(RegistryTest, GlobalRoutinesWriteTheRunningProgramsPath) {
  SetShellVerbs(std::make_unique<TZelkRegistryShellVerbs>());
  EXPECT_TRUE(RegisterExplorerMenu(true));
  EXPECT_TRUE(ExplorerMenuRegistered());
  EXPECT_EQ(Default(QStringLiteral("Directory\\shell\\ZelkSearch\\command")),
            u'"' + RunningExecutablePath() + QStringLiteral("\" \"%1\""));
  EXPECT_TRUE(RegisterExplorerMenu(false));
  EXPECT_FALSE(ExplorerMenuRegistered());
  EXPECT_TRUE(FStore->Keys(kRoot).filter(QStringLiteral("ZelkSearch")).isEmpty());
}

}  // namespace
