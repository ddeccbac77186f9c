// Modules of the settings store, the process-wide AppSettings and the place
// of the settings file.

#include "settings/GlobalFuncs.h"
#include "settings/ZelkAppSettings.h"
#include "settings/ZelkSettingsLocation.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Module name used by most tests; lookups compare it with letter case, so "general" names a
// different module.
const QString kGeneral = QStringLiteral("General");

// Each test gets its own QTemporaryDir, which is removed with the fixture; File builds paths
// inside it.
class AppSettingsTest : public ::testing::Test {
protected:
  QString File(const char* Name) const { return FDir.filePath(QString::fromUtf8(Name)); }
  QTemporaryDir FDir;
};

// AddModule returns the number of modules. Adding an existing name keeps the first module's kind
// and file and does not raise the count.
TEST_F(AppSettingsTest, AddModuleKeepsAnExistingNameAndCountsModules) {
  TZelkAppSettings Settings;
  EXPECT_EQ(Settings.AddModule(kGeneral, File("a.ini"), skIniFile), 1);
  EXPECT_EQ(Settings.AddModule(kGeneral, File("b.ini"), skMemIniFile), 1);
  TZelkAppModule* General = Settings.FindModule(kGeneral);
  ASSERT_NE(General, nullptr);
  EXPECT_EQ(General->StoreKind(), skIniFile);
  EXPECT_EQ(General->FileName(), File("a.ini"));
  // Differs from kGeneral only in case, so it becomes a second module with its own kind.
  EXPECT_EQ(Settings.AddModule(QStringLiteral("general"), QString(), skMemIniFile), 2);
  EXPECT_EQ(Settings.FindModule(QStringLiteral("general"))->StoreKind(), skMemIniFile);
}

// Lookup is exact: a different case, a trailing space and an empty name all give null.
TEST_F(AppSettingsTest, FindModuleComparesNamesWithLetterCase) {
  TZelkAppSettings Settings;
  Settings.AddModule(kGeneral, File("a.ini"), skIniFile);
  EXPECT_EQ(Settings.FindModule(QStringLiteral("general")), nullptr);
  EXPECT_EQ(Settings.FindModule(QStringLiteral("General ")), nullptr);
  EXPECT_EQ(Settings.FindModule(QString()), nullptr);
}

// Adding the module touches no file; the ini file appears with the first write.
TEST_F(AppSettingsTest, IniModuleReadsAndWritesTheFileAtOnce) {
  TZelkAppSettings Settings;
  Settings.AddModule(kGeneral, File("zelksearch.ini"), skIniFile);
  TZelkAppModule* M = Settings.FindModule(kGeneral);
  EXPECT_FALSE(QFileInfo::exists(File("zelksearch.ini")));  // nothing read or made yet

  M->WriteBool(QStringLiteral("Match"), QStringLiteral("Accurate"), true);
  M->WriteInteger(QStringLiteral("Window"), QStringLiteral("State"), 2);
  M->WriteString(QStringLiteral("Paths"), QStringLiteral("Paths1"), QStringLiteral("/home/用户"));
  // Each write reaches the disk at once. Sections keep the order of their first write with a blank
  // line between them, true is stored as 1, and non-ASCII text is kept as UTF-8.
  EXPECT_EQ(ReadBytes(File("zelksearch.ini")),
            QByteArray("[Match]\nAccurate=1\n\n[Window]\nState=2\n\n[Paths]\nPaths1=/home/用户\n"));

  // The file is replaced behind the module's back. The reads below see the new content, and
  // Window/Left, gone with the old file, falls back to its default.
  WriteBytes(File("zelksearch.ini"), "[Explorer]\nListType=5\nGridLines=7\nBad=x\n");
  EXPECT_EQ(M->ReadInteger(QStringLiteral("Explorer"), QStringLiteral("ListType"), 3), 5);
  EXPECT_TRUE(M->ReadBool(QStringLiteral("Explorer"), QStringLiteral("GridLines"), false));
  EXPECT_FALSE(M->ReadBool(QStringLiteral("Explorer"), QStringLiteral("Bad"), false));
  EXPECT_EQ(M->ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 243), 243);
  QStringList Keys;
  M->ReadSection(QStringLiteral("Explorer"), Keys);
  // Keys come back in the order the file lists them.
  EXPECT_EQ(Keys, (QStringList{"ListType", "GridLines", "Bad"}));
}

// The parent path is a regular file, so the ini file cannot be created and the failure arrives as
// an EIniFileException.
TEST_F(AppSettingsTest, WriteFailureReachesTheCaller) {
  WriteBytes(File("not-a-folder"), "x");
  TZelkAppSettings Settings;
  Settings.AddModule(kGeneral, File("not-a-folder/zelksearch.ini"), skIniFile);
  EXPECT_THROW(Settings.FindModule(kGeneral)->WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 1),
               EIniFileException);
}

// Two settings objects with different files keep separate values even under the same module name.
TEST_F(AppSettingsTest, TwoProgramCopiesKeepSeparateFiles) {
  TZelkAppSettings First;
  TZelkAppSettings Second;
  First.AddModule(kGeneral, File("copy1/zelksearch.ini"), skIniFile);
  Second.AddModule(kGeneral, File("copy2/zelksearch.ini"), skIniFile);
  First.FindModule(kGeneral)->WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 1);
  Second.FindModule(kGeneral)->WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 2);
  EXPECT_EQ(First.FindModule(kGeneral)->ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 1);
  EXPECT_EQ(Second.FindModule(kGeneral)->ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 2);
}

// While a batch is open, writes stay in memory until Save writes them out together.
TEST_F(AppSettingsTest, BatchSavesOnceAndALeftBatchKeepsWhatWasWritten) {
  TZelkAppSettings Settings;
  Settings.AddModule(kGeneral, File("s.ini"), skIniFile);
  TZelkAppModule* M = Settings.FindModule(kGeneral);
  {
    TZelkSettingsBatch Batch(*M);
    M->WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 5);
    M->WriteBool(QStringLiteral("Window"), QStringLiteral("Max"), true);
    EXPECT_FALSE(QFile::exists(File("s.ini")));  // not yet on disk
    Batch.Save();
  }
  EXPECT_EQ(ReadBytes(File("s.ini")), QByteArray("[Window]\nLeft=5\nMax=1\n"));

  // A refused write leaves the batch through the exception; what came before
  // it is saved all the same, as unbatched writes would have been.
  try {
    // Left=6 is accepted, then the value with a line break throws. Leaving the scope through the
    // exception still saves Left=6, while Title never reaches the file.
    TZelkSettingsBatch Batch(*M);
    M->WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 6);
    M->WriteString(QStringLiteral("Window"), QStringLiteral("Title"), QStringLiteral("two\nlines"));
    ADD_FAILURE() << "the write with a line break was not refused";
  } catch (const EIniFileException&) {
  }
  EXPECT_EQ(ReadBytes(File("s.ini")), QByteArray("[Window]\nLeft=6\nMax=1\n"));

  // A module without an ini object takes batches too.
  Settings.AddModule(QStringLiteral("Registry"), QString(), skRegistry);
  // A registry module has no ini object, yet opening a batch on it and saving it does not throw.
  TZelkAppModule* R = Settings.FindModule(QStringLiteral("Registry"));
  TZelkSettingsBatch Batch(*R);
  R->WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
  EXPECT_NO_THROW(Batch.Save());
}

// A memory module drops the file name it was given, holds values only in its MemIniFile and leaves
// the folder empty.
TEST_F(AppSettingsTest, MemoryModuleWritesNothingToDisk) {
  TZelkAppSettings Settings;
  Settings.AddModule(QStringLiteral("Mem"), File("ignored.ini"), skMemIniFile);
  TZelkAppModule* M = Settings.FindModule(QStringLiteral("Mem"));
  EXPECT_TRUE(M->FileName().isEmpty());
  ASSERT_NE(M->MemIniFile(), nullptr);
  M->WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(M->ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
  EXPECT_TRUE(FolderEntries(FDir.path()).isEmpty());
}

// Registry and unknown kind 9 both behave alike: writes vanish, reads give the caller's default,
// ReadSection leaves the list as passed and no file is created.
TEST_F(AppSettingsTest, ModulesWithoutAnIniObjectGiveDefaultsAndIgnoreWrites) {
  TZelkAppSettings Settings;
  Settings.AddModule(QStringLiteral("Reg"), File("reg.ini"), skRegistry);
  Settings.AddModule(QStringLiteral("Odd"), File("odd.ini"), static_cast<TZelkStoreKind>(9));
  for (const char* Name : {"Reg", "Odd"}) {
    TZelkAppModule* M = Settings.FindModule(QString::fromLatin1(Name));
    ASSERT_NE(M, nullptr);
    EXPECT_NO_THROW(M->WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    M->WriteBool(QStringLiteral("S"), QStringLiteral("b"), true);
    EXPECT_EQ(M->ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(M->ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 9), 9);
    EXPECT_FALSE(M->ReadBool(QStringLiteral("S"), QStringLiteral("b"), false));
    QStringList Keys{QStringLiteral("unchanged")};
    M->ReadSection(QStringLiteral("S"), Keys);
    EXPECT_EQ(Keys, QStringList{QStringLiteral("unchanged")});
    EXPECT_TRUE(M->FileName().isEmpty());
  }
  EXPECT_TRUE(FolderEntries(FDir.path()).isEmpty());
}

// The scope creates AppSettings with a single ini module at the given path. Its end frees
// AppSettings and clears StartupFolder, but what was written stays on disk.
TEST_F(AppSettingsTest, GlobalsLiveBetweenInitAndDone) {
  {
    TGlobalFuncsScope Globals(File("zelksearch.ini"));
    ASSERT_NE(AppSettings, nullptr);
    EXPECT_EQ(AppSettings->ModuleCount(), 1);
    TZelkAppModule* General = AppSettings->FindModule(QString::fromLatin1(kGeneralModuleName));
    ASSERT_NE(General, nullptr);
    EXPECT_EQ(General->StoreKind(), skIniFile);
    EXPECT_EQ(General->FileName(), File("zelksearch.ini"));
    EXPECT_TRUE(StartupFolder.isEmpty());
    StartupFolder = QStringLiteral("/media/盘/");
    General->WriteBool(QStringLiteral("General"), QStringLiteral("UseAnimateEffect"), true);
  }
  EXPECT_EQ(AppSettings, nullptr);
  EXPECT_TRUE(StartupFolder.isEmpty());
  EXPECT_EQ(ReadBytes(File("zelksearch.ini")), QByteArray("[General]\nUseAnimateEffect=1\n"));
}

// Without a path a default is chosen; its file name is copied out before DoneGlobalFuncs releases
// AppSettings.
TEST_F(AppSettingsTest, DefaultSettingsFileIsNamedAfterTheProgram) {
  InitGlobalFuncs();
  const QString Path = AppSettings->FindModule(kGeneral)->FileName();
  DoneGlobalFuncs();
  EXPECT_TRUE(QFileInfo(Path).isAbsolute());
  EXPECT_EQ(QFileInfo(Path).fileName(), QStringLiteral("zelksearch.ini"));
}

// ChooseSettingsFile takes the program folder, the fallback config folder and the file name.
TEST_F(AppSettingsTest, SettingsFileLiesBesideTheProgramWhenItCan) {
  const QString Config = File("config");
  const QString Ini = QStringLiteral("zelksearch.ini");

  // A writable program folder.
  ASSERT_TRUE(QDir().mkpath(File("portable")));
  // A writable program folder keeps the settings beside the program.
  EXPECT_EQ(ChooseSettingsFile(File("portable"), Config, Ini), File("portable/zelksearch.ini"));
  // A program folder that cannot hold files (it does not exist, or is no folder).
  EXPECT_EQ(ChooseSettingsFile(File("gone"), Config, Ini), File("config/zelksearch.ini"));
  WriteBytes(File("file"), "x");
  EXPECT_EQ(ChooseSettingsFile(File("file"), Config, Ini), File("config/zelksearch.ini"));

  if (geteuid() != 0) {  // permission bits do not bind the super-user
    ASSERT_TRUE(QDir().mkpath(File("installed")));
    ASSERT_TRUE(QDir().mkpath(File("provisioned")));
    WriteBytes(File("provisioned/zelksearch.ini"), "[S]\n");
    // Read-only folders: one without an ini file falls back to the config folder, while one that
    // already holds the file keeps using it.
    chmod(QFile::encodeName(File("installed")).constData(), 0555);
    chmod(QFile::encodeName(File("provisioned")).constData(), 0555);
    EXPECT_EQ(ChooseSettingsFile(File("installed"), Config, Ini), File("config/zelksearch.ini"));
    EXPECT_EQ(ChooseSettingsFile(File("provisioned"), Config, Ini), File("provisioned/zelksearch.ini"));
    // Restores write permission so QTemporaryDir can delete the folders and the file inside
    // "provisioned".
    chmod(QFile::encodeName(File("installed")).constData(), 0755);
    chmod(QFile::encodeName(File("provisioned")).constData(), 0755);
  }
}

}  // namespace
