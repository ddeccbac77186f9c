// The Explorer verbs in the Windows registry (run under wine by ./test.sh),
// read back through a registry object of the test's own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/ZelkWinShellVerbs_win.h"
#include "platform/WinRegistry.h"

namespace {

using zelk::TWinRegistry;
using zelk::TWinRootKey;

// Opens the key read-only under the classes root and reads its unnamed value; a missing key gives
// nothing.
std::optional<std::string> DefaultValue(const std::string& Key) {
  TWinRegistry Registry;
  Registry.SetRootKey(TWinRootKey::rkClassesRoot);
  if (!Registry.OpenKeyReadOnly(Key)) return std::nullopt;
  return Registry.ReadString("");
}

bool Exists(const std::string& Key) {
  TWinRegistry Registry;
  Registry.SetRootKey(TWinRootKey::rkClassesRoot);
  return Registry.KeyExists(Key);
}

class WinShellVerbsTest : public ::testing::Test {
protected:
  // The real registry outlasts the process, so both verbs are removed before each test and after
  // it, with the results ignored.
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  void Clean() {
    FVerbs.RemoveFolderVerb();
    FVerbs.RemoveLocateVerb();
  }
  TZelkWinShellVerbs FVerbs;
};

TEST_F(WinShellVerbsTest, FolderVerbKeysCaptionsAndQuotedCommand) {
  // The folder holds a blank and Chinese letters, to test quoting and text outside ASCII in the
  // command.
  const std::string Program = "C:\\Program Files\\Zelk 搜索\\zelksearch.exe";
  ASSERT_TRUE(FVerbs.AddFolderVerb(Program));
  const std::string Command = "\"C:\\Program Files\\Zelk 搜索\\zelksearch.exe\" \"%1\"";
  EXPECT_EQ(DefaultValue("Directory\\shell\\ZelkSearch"), "Zarvo文件搜索(&T)");
  EXPECT_EQ(DefaultValue("Directory\\shell\\ZelkSearch\\command"), Command);
  EXPECT_EQ(DefaultValue("Drive\\shell\\ZelkSearch"), "Zarvo文件搜索(&T)");
  EXPECT_EQ(DefaultValue("Drive\\shell\\ZelkSearch\\command"), Command);
  EXPECT_TRUE(FVerbs.FolderVerbRegistered());
  EXPECT_FALSE(FVerbs.LocateVerbRegistered());
  // Adding again rewrites the same keys with the path given now.
  ASSERT_TRUE(FVerbs.AddFolderVerb("D:\\moved\\zelksearch.exe"));
  EXPECT_EQ(DefaultValue("Drive\\shell\\ZelkSearch\\command"), "\"D:\\moved\\zelksearch.exe\" \"%1\"");
}

TEST_F(WinShellVerbsTest, LocateVerbRunsExplorerOnly) {
  ASSERT_TRUE(FVerbs.AddLocateVerb());
  EXPECT_EQ(DefaultValue("*\\shell\\OpenFilePath"), "打开所在文件夹(&O)");
  const std::optional<std::string> Command = DefaultValue("*\\shell\\OpenFilePath\\Command");
  EXPECT_EQ(Command, "explorer.exe /e, /select, \"%1\"");
  // 30 characters, so nothing trails the command.
  EXPECT_EQ(Command->size(), 30u);
  EXPECT_TRUE(FVerbs.LocateVerbRegistered());
  EXPECT_TRUE(FVerbs.RemoveLocateVerb());
  // Removing takes the verb key itself, not only its command subkey.
  EXPECT_FALSE(Exists("*\\shell\\OpenFilePath"));
  EXPECT_FALSE(FVerbs.LocateVerbRegistered());
}

TEST_F(WinShellVerbsTest, RemovingTakesEveryKeyAlsoWhenPartIsMissing) {
  ASSERT_TRUE(FVerbs.AddFolderVerb("C:\\z.exe"));
  {
    // A separate registry object deletes the drive key without the verbs object knowing.
    TWinRegistry Registry;
    Registry.SetRootKey(TWinRootKey::rkClassesRoot);
    ASSERT_TRUE(Registry.DeleteKey("Drive\\shell\\ZelkSearch"));
  }
  EXPECT_TRUE(FVerbs.FolderVerbRegistered());  // only the folder key is asked
  EXPECT_TRUE(FVerbs.RemoveFolderVerb());
  EXPECT_FALSE(Exists("Directory\\shell\\ZelkSearch\\command"));
  EXPECT_FALSE(Exists("Directory\\shell\\ZelkSearch"));
  EXPECT_FALSE(FVerbs.FolderVerbRegistered());
  // Only the drive key left: the verb counts as absent, and removing takes it.
  ASSERT_TRUE(FVerbs.AddFolderVerb("C:\\z.exe"));
  {
    TWinRegistry Registry;
    Registry.SetRootKey(TWinRootKey::rkClassesRoot);
    ASSERT_TRUE(Registry.DeleteKey("Directory\\shell\\ZelkSearch"));
  }
  // With the directory key gone, the verb counts as absent even though the drive key is left.
  EXPECT_FALSE(FVerbs.FolderVerbRegistered());
  EXPECT_TRUE(FVerbs.RemoveFolderVerb());
  EXPECT_FALSE(Exists("Drive\\shell\\ZelkSearch"));
  EXPECT_TRUE(FVerbs.RemoveFolderVerb());  // nothing there: nothing to do
}

TEST_F(WinShellVerbsTest, TheRunningProgramsPathIsAbsolute) {
  const std::string Path = TZelkWinShellVerbs::RunningProgramPath();
  // The path must start with a drive such as "C:\" and end with ".exe"; three characters at least
  // make the drive check possible.
  ASSERT_GE(Path.size(), 3u);
  EXPECT_EQ(Path.substr(1, 2), ":\\");
  EXPECT_EQ(Path.substr(Path.size() - 4), ".exe");
}

}  // namespace
