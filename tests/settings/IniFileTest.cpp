// The ini file of the settings store: reading rules, writes that keep every
// other line, atomic replacement and refused values.

#include "settings/ZelkIniFile.h"

#include "TestFiles.h"
#include "support/WithoutCapabilities.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root's writing into any folder.
class TWithoutWriteOverride : public TWithoutCapabilities {
public:
  // Each of these three capabilities lets root get past file and folder permission checks; without
  // them the process obeys the mode bits like any other user.
  TWithoutWriteOverride() : TWithoutCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {}
};

// gtest builds a new fixture for every test, so each test gets its own empty QTemporaryDir, which
// is removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
  QString IniPath() const { return FDir.filePath(QStringLiteral("zelksearch.ini")); }
  QTemporaryDir FDir;
};

// One row of the read table: the file's bytes, the section and key asked for, and the string
// ReadString should return.
struct TReadCase {
  const char* What;
  QByteArray File;
  const char* Section;
  const char* Key;
  // "<default>" here means the key must read as missing, since the reads below pass that same
  // string as their default.
  const char* Expected;  // with default "<default>"
};

TEST_F(IniFileTest, ReadsStringsByTheRules) {
  const TReadCase Cases[] = {
      {"plain", "[General]\nName=abc\n", "General", "Name", "abc"},
      {"blanks around = and at the end", "[S]\n  key  =  value with blanks \t\n", "S", "key", "value with blanks"},
      {"double quotes lose one pair", "[S]\nk=\"quoted\"\n", "S", "k", "quoted"},
      {"single quotes lose one pair", "[S]\nk='quoted'\n", "S", "k", "quoted"},
      {"only the outer pair goes", "[S]\nk=\"\"a\" b\"\"\n", "S", "k", "\"a\" b\""},
      {"unmatched quote stays", "[S]\nk=\"abc\n", "S", "k", "\"abc"},
      {"quotes keep inner blanks", "[S]\nk=\"  x  \"\n", "S", "k", "  x  "},
      {"empty value is no default", "[S]\nk=\n", "S", "k", ""},
      {"missing key", "[S]\nother=1\n", "S", "k", "<default>"},
      {"missing section", "[T]\nk=1\n", "S", "k", "<default>"},
      {"first of duplicate keys", "[S]\nk=first\nk=second\n", "S", "k", "first"},
      {"names without letter case", "[gEnErAl]\nNAME=x\n", "General", "name", "x"},
      {"comment with ;", "[S]\n;k=v\n", "S", "k", "<default>"},
      {"comment with #", "[S]\n  # k=v\n", "S", "k", "<default>"},
      {"; inside a value is text", "[S]\nk=v ; not a comment\n", "S", "k", "v ; not a comment"},
      {"key before any section", "k=v\n[S]\n", "S", "k", "<default>"},
      {"key of the next section", "[S]\na=1\n[T]\nk=2\n", "S", "k", "<default>"},
      {"sections of one name count as one", "[S]\na=1\n[T]\n[S]\nk=2\n", "S", "k", "2"},
      {"CRLF line ends", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
      {"no line end at the end", "[S]\nk=v", "S", "k", "v"},
      {"blanks inside a heading", " [ S ] \nk=v\n", "S", "k", "v"},
      {"Chinese text", "[历史]\n路径1=/home/用户/文档\n", "历史", "路径1", "/home/用户/文档"},
      {"invalid UTF-8 elsewhere", "\xFF\xFE junk\n[S]\nk=v\n", "S", "k", "v"},
      {"= in a value", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"line without =", "[S]\nk\n", "S", "k", "<default>"},
  };
  // WriteBytes replaces the whole file and a new store is built for each case, so no case sees the
  // keys of the case before.
  for (const TReadCase& C : Cases) {
    WriteBytes(IniPath(), C.File);
    const TZelkIniFile Ini(IniPath());
    EXPECT_EQ(Ini.ReadString(QString::fromUtf8(C.Section), QString::fromUtf8(C.Key), QStringLiteral("<default>")),
              QString::fromUtf8(C.Expected))
        << C.What;
  }
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
  struct TCase {
    QByteArray Stored;
    int Integer;  // read with default 42
    bool Bool;    // read with default true
  };
  // Worked rows: "$10" reads as hexadecimal 16, "0x1F" as 31, and "\" 8 \"" loses its quotes and
  // blanks before it becomes 8. Anything outside int, such as 2147483648, or not a whole number,
  // such as "1.5", gives the default 42. ReadBool follows the integer: 0 gives false, any other
  // integer gives true, and a non-number gives the default.
  const TCase Cases[] = {
      {"5", 5, true},
      {"-3", -3, true},
      {"0", 0, false},
      {"abc", 42, true},
      {"", 42, true},
      {"12abc", 42, true},
      {"0x1F", 31, true},
      {"$10", 16, true},
      {"\"7\"", 7, true},
      {"\" 8 \"", 8, true},
      {"99999999999", 42, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},
      {"2147483648", 42, true},
      {"1.5", 42, true},
  };
  for (const TCase& C : Cases) {
    WriteBytes(IniPath(), "[S]\nk=" + C.Stored + "\n");
    const TZelkIniFile Ini(IniPath());
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 42), C.Integer) << C.Stored.constData();
    EXPECT_EQ(Ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), C.Bool) << C.Stored.constData();
  }
  const TZelkIniFile Ini(IniPath());
  EXPECT_FALSE(Ini.ReadBool(QStringLiteral("S"), QStringLiteral("missing"), false));
  EXPECT_EQ(Ini.ReadInteger(QStringLiteral("S"), QStringLiteral("missing"), -7), -7);
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndNoFile) {
  const TZelkIniFile Ini(IniPath());
  EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
  QStringList Keys{QStringLiteral("stale")};
  // ReadSection replaces the list's contents, so the "stale" entry must be gone even though there
  // is no file to read.
  Ini.ReadSection(QStringLiteral("S"), Keys);
  EXPECT_TRUE(Keys.isEmpty());
  // Reading alone never creates the file.
  EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

TEST_F(IniFileTest, WritesBooleansAsOneAndZeroAndIntegersInDecimal) {
  TZelkIniFile Ini(IniPath());
  Ini.WriteBool(QStringLiteral("Match"), QStringLiteral("Accurate"), true);
  Ini.WriteBool(QStringLiteral("General"), QStringLiteral("UseAnimateEffect"), false);
  Ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), -3);
  // Expected bytes when no file existed: sections appear in the order of their first write, a
  // blank line separates them, and lines end in "\n".
  EXPECT_EQ(ReadBytes(IniPath()), QByteArray("[Match]\nAccurate=1\n\n[General]\nUseAnimateEffect=0\n\n"
                                             "[Window]\nLeft=-3\n"));
  EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), -3);
}

TEST_F(IniFileTest, StringValuesComeBackAsWritten) {
  // Several values have blanks or quote marks at their ends, which the read rules would strip. The
  // writer must store them so that ReadString returns them exactly.
  const QString Values[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral(" leading"),
      QStringLiteral("trailing\t"),
      QStringLiteral("\"in quotes\""),
      QStringLiteral("'single'"),
      QStringLiteral("\""),
      QStringLiteral("a=b;c#d"),
      QStringLiteral("[not a section]"),
      QStringLiteral("中文 值　"),
      QStringLiteral("C:\\path\\"),
      QStringLiteral("\"half"),
  };
  TZelkIniFile Ini(IniPath());
  for (const QString& Value : Values) {
    Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), Value);
    EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("<default>")), Value)
        << Value.toStdString();
  }
}

TEST_F(IniFileTest, WriteChangesOneLineAndKeepsEveryOther) {
  // The text mixes a byte-order mark, CRLF endings, a padded key, a line without '=', comments and
  // a last line with no line end, so each write below shows what it leaves alone.
  const QByteArray Before =
      "\xEF\xBB\xBF; settings of the program\r\n"
      "[General]\r\n"
      "  UseAnimateEffect = 0   \r\n"
      "junk line without equals\r\n"
      "\r\n"
      "# next comes the window\r\n"
      "[Window]\r\n"
      "Left=10\r\n"
      "Top=20";
  WriteBytes(IniPath(), Before);
  TZelkIniFile Ini(IniPath());

  // Section and key are matched without letter case. Only the matched line is rewritten, in the
  // plain "Key=Value" form without its padding.
  Ini.WriteBool(QStringLiteral("general"), QStringLiteral("useanimateeffect"), true);
  QByteArray Expected = Before;
  Expected.replace("  UseAnimateEffect = 0   ", "UseAnimateEffect=1");
  EXPECT_EQ(ReadBytes(IniPath()), Expected);

  // A new key goes after the section's last key, before the blank line and the
  // comment that belong to the next section; the file's CRLF is kept.
  Ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Extra"), 5);
  Expected.replace("UseAnimateEffect=1\r\n", "UseAnimateEffect=1\r\nExtra=5\r\n");
  EXPECT_EQ(ReadBytes(IniPath()), Expected);

  // A key added after a last line without a line end.
  Ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), 870);
  // The unended "Top=20" gets the file's CRLF before the new key is added, and the new key gets
  // one too.
  Expected += "\r\nWidth=870\r\n";
  EXPECT_EQ(ReadBytes(IniPath()), Expected);

  // Writing the value that is already there leaves the file untouched.
  Ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Top"), 20);
  EXPECT_EQ(ReadBytes(IniPath()), Expected);
}

TEST_F(IniFileTest, ReadSectionGivesKeysOnceInFileOrder) {
  // ";Paths9" is a comment and "PATHS2" repeats Paths2 without letter case. The later "[paths]"
  // counts as the same section, which leaves three distinct keys.
  WriteBytes(IniPath(), "[Paths]\nPaths2=b\n;Paths9=x\nPaths1=a\nPATHS2=dup\n[Other]\nz=1\n[paths]\nPaths3=c\n");
  TZelkIniFile Ini(IniPath());
  QStringList Keys{QStringLiteral("stale")};
  Ini.ReadSection(QStringLiteral("Paths"), Keys);
  EXPECT_EQ(Keys, (QStringList{"Paths2", "Paths1", "Paths3"}));

  Ini.WriteString(QStringLiteral("Paths"), QStringLiteral("Paths4"), QStringLiteral("d"));
  // Paths4 goes after the last line of the first [Paths] block, the duplicate "PATHS2=dup", which
  // is before [Other], so it comes ahead of Paths3.
  EXPECT_EQ(Ini.ReadSection(QStringLiteral("Paths")), (QStringList{"Paths2", "Paths1", "Paths4", "Paths3"}));
  EXPECT_TRUE(Ini.ReadSection(QStringLiteral("Absent")).isEmpty());
}

TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow) {
  TZelkIniFile Writer(IniPath());
  const TZelkIniFile Reader(IniPath());
  Writer.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("one"));
  EXPECT_EQ(Reader.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("one"));
  // A hand edit after the store's last write must show in the next read of both objects.
  WriteBytes(IniPath(), "[S]\nk=changed by hand\n");
  EXPECT_EQ(Reader.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("changed by hand"));
  Writer.WriteString(QStringLiteral("S"), QStringLiteral("other"), QStringLiteral("x"));
  // Writer's save starts from the hand-edited text, not from anything it wrote before.
  EXPECT_EQ(ReadBytes(IniPath()), QByteArray("[S]\nk=changed by hand\nother=x\n"));
}

namespace {

ino_t InodeOf(const QString& Path) {
  struct stat Info {};
  // Gives 0 when stat fails, so a missing file compares unequal to the inode taken earlier.
  return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_ino : 0;
}

}  // namespace

TEST_F(IniFileTest, ABatchOfWritesReachesTheFileInOneSaveAtItsEnd) {
  const QByteArray Before = "\xEF\xBB\xBF; settings\r\n[Window]\r\nLeft=1\r\n[History]\r\nMask1=*.txt\r\n";
  WriteBytes(IniPath(), Before);
  const ino_t Inode = InodeOf(IniPath());
  TZelkIniFile Ini(IniPath());
  const TZelkIniFile Other(IniPath());
  // The memory store gets the same writes one at a time; its Text is the exact byte sequence the
  // batched save must produce.
  TZelkMemIniFile Unbatched;  // the same writes one by one: the batch must give the very same bytes
  Unbatched.SetText(Before);

  Ini.BeginUpdate();
  // After two BeginUpdate calls the first EndUpdate only lowers the depth; the second one saves.
  Ini.BeginUpdate();  // nested: only the outermost end saves
  for (TZelkCustomIniFile* Target : {static_cast<TZelkCustomIniFile*>(&Ini), static_cast<TZelkCustomIniFile*>(&Unbatched)}) {
    Target->WriteInteger(QStringLiteral("Window"), QStringLiteral("left"), 20);
    for (int I = 0; I < 10; ++I)
      Target->WriteString(QStringLiteral("Layout"), QStringLiteral("Key%1").arg(I), QStringLiteral(" value %1").arg(I));
    Target->WriteBool(QStringLiteral("History"), QStringLiteral("Flag"), true);
  }
  // A refused write throws inside the batch too, and it neither ends the batch nor drops the
  // writes already pending.
  EXPECT_THROW(Ini.WriteString(QStringLiteral("Window"), QStringLiteral("Top"), QStringLiteral("a\nb")), EIniFileException);
  Ini.EndUpdate();
  // Inside the batch its own reads see the writes; the file is untouched.
  EXPECT_EQ(Ini.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 20);
  EXPECT_EQ(Ini.ReadSection(QStringLiteral("Layout")).size(), 10);
  // Other is a separate object on the same path and reads the file itself, so it still sees Left=1
  // while the batch is pending.
  EXPECT_EQ(Other.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 1);
  EXPECT_EQ(ReadBytes(IniPath()), Before);
  EXPECT_EQ(InodeOf(IniPath()), Inode);

  Ini.EndUpdate();
  EXPECT_EQ(ReadBytes(IniPath()), Unbatched.Text());
  // A new inode shows the save wrote a fresh file and renamed it over the path rather than
  // rewriting the old one.
  EXPECT_NE(InodeOf(IniPath()), Inode);  // replaced by a rename, as every save is
  EXPECT_EQ(Other.ReadString(QStringLiteral("Layout"), QStringLiteral("Key9"), QString()), QStringLiteral(" value 9"));
  // Unbatched again: each write is saved at once.
  Ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 30);
  EXPECT_EQ(Other.ReadInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 30);
}

TEST_F(IniFileTest, AWriteAfterALastLineEndingInACarriageReturnKeepsThatLine) {
  // The lone "\r" reads as the line's end; a line added after it must not
  // make it part of the value, nor join the new key to that line.
  for (const QString& Section : {QStringLiteral("S"), QStringLiteral("T")}) {
    TZelkMemIniFile Ini;
    // The text ends in a lone '\r'. With "S" the new key joins the existing section; with "T" a
    // new section follows the line.
    Ini.SetText("[S]\r\nk='x'\r");
    ASSERT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("x"));
    Ini.WriteString(Section, QStringLiteral("new"), QStringLiteral("1"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("x"));
    EXPECT_EQ(Ini.ReadString(Section, QStringLiteral("new"), QString()), QStringLiteral("1"));
    // The writer completes the lone '\r' to "\r\n", so "k='x'" stays a line of its own.
    EXPECT_TRUE(Ini.Text().startsWith("[S]\r\nk='x'\r\n")) << Ini.Text().toStdString();
  }
}

TEST_F(IniFileTest, ABatchThatChangesNothingSavesNothing) {
  WriteBytes(IniPath(), "[S]\nk=v\n");
  const ino_t Inode = InodeOf(IniPath());
  TZelkIniFile Ini(IniPath());
  Ini.BeginUpdate();
  // "K" matches "k" without letter case and the value is equal, so nothing is pending and no save
  // follows; the unchanged inode proves no rename happened.
  Ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
  Ini.EndUpdate();
  Ini.BeginUpdate();
  Ini.EndUpdate();
  Ini.EndUpdate();  // an unmatched end is ignored
  EXPECT_EQ(InodeOf(IniPath()), Inode);
  EXPECT_EQ(ReadBytes(IniPath()), QByteArray("[S]\nk=v\n"));
}

TEST_F(IniFileTest, ABatchOnAnUnreadableFileThrowsAndNeverReplacesIt) {
  // A folder where the file should be: it exists, but cannot be read as text.
  ASSERT_TRUE(QDir().mkpath(IniPath()));
  WriteBytes(IniPath() + QStringLiteral("/inside"), "kept");
  TZelkIniFile Ini(IniPath());
  Ini.BeginUpdate();
  EXPECT_THROW(Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
  // The failed write left nothing pending, so EndUpdate has nothing to save and does not throw.
  EXPECT_NO_THROW(Ini.EndUpdate());  // nothing was written, so nothing is saved
  EXPECT_EQ(ReadBytes(IniPath() + QStringLiteral("/inside")), QByteArray("kept"));
}

// Each row would add a line break, a heading, a comment, a second '=' or a name that cannot be
// read back. Each one must be refused before the file is touched.
TEST_F(IniFileTest, RefusesWhatWouldBreakTheFile) {
  const QByteArray Before = "[S]\nk=v\n";
  WriteBytes(IniPath(), Before);
  TZelkIniFile Ini(IniPath());
  const struct {
    QString Section, Key, Value;
  } Refused[] = {
      {"S", "k", "two\nlines"},
      {"S", "k", "carriage\rreturn"},
      {"S", "k", QStringView(u"nul\0x", 5).toString()},
      {"S", "a=b", "v"},
      {"S", "[x]", "v"},
      {"S", ";k", "v"},
      {"S", "", "v"},
      {"S", " k", "v"},
      {"S]\n[T", "k", "v"},
      {"", "k", "v"},
      {"S\n", "k", "v"},
  };
  for (const auto& R : Refused) {
    EXPECT_THROW(Ini.WriteString(R.Section, R.Key, R.Value), EIniFileException)
        << R.Section.toStdString() << "/" << R.Key.toStdString();
    EXPECT_EQ(ReadBytes(IniPath()), Before);
  }
}

TEST_F(IniFileTest, CreatesTheFileAndItsFolderOnTheFirstWrite) {
  const QString Nested = FDir.filePath(QStringLiteral("config/zelk/zelksearch.ini"));
  TZelkIniFile Ini(Nested);
  Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(ReadBytes(Nested), QByteArray("[S]\nk=v\n"));
}

TEST_F(IniFileTest, FailedWriteHalfWayLeavesTheOldFileWhole) {
  QByteArray Before = "[Keep]\n";
  // Each of Key0 to Key9 takes 17 bytes and each of Key10 to Key49 takes 19, so the file is 7 +
  // 170 + 760 = 937 bytes, under the 4096-byte limit below.
  for (int I = 0; I < 50; ++I) Before += "Key" + QByteArray::number(I) + "=old value " + QByteArray::number(I) + "\n";
  WriteBytes(IniPath(), Before);
  TZelkIniFile Ini(IniPath());

  // Any file may grow to 4 KB only: the new text (over 8 KB) fails half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  rlimit Small = Old;
  Small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  bool Threw = false;
  try {
    // Over 8192 bytes of new text, so writing the new file stops at 4096 bytes.
    Ini.WriteString(QStringLiteral("Big"), QStringLiteral("k"), QString(8192, u'x'));
  } catch (const EIniFileException&) {
    Threw = true;
  }
  // Restored at once, so later file writes in this process are not cut off at 4096 bytes.
  setrlimit(RLIMIT_FSIZE, &Old);

  EXPECT_TRUE(Threw);
  EXPECT_EQ(ReadBytes(IniPath()).size(), Before.size());
  EXPECT_EQ(ReadBytes(IniPath()), Before);
  // The partly written temporary file must be removed on failure.
  EXPECT_EQ(FolderEntries(FDir.path()), QStringList{QStringLiteral("zelksearch.ini")});  // no temporary left
  // The store still works afterwards.
  Ini.WriteString(QStringLiteral("Keep"), QStringLiteral("Key0"), QStringLiteral("new"));
  EXPECT_EQ(Ini.ReadString(QStringLiteral("Keep"), QStringLiteral("Key49"), QString()), QStringLiteral("old value 49"));
}

TEST_F(IniFileTest, WriteIntoAFolderThatCannotBeMadeThrows) {
  WriteBytes(FDir.filePath(QStringLiteral("plainfile")), "x");
  // The parent "plainfile" is a regular file, so the folder for the ini cannot be made.
  TZelkIniFile Ini(FDir.filePath(QStringLiteral("plainfile/zelksearch.ini")));
  EXPECT_THROW(Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
  // The failed write created nothing, so the read falls back to the default.
  EXPECT_EQ(Ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, WriteIntoAReadOnlyFolderThrowsAndKeepsTheFile) {
  const QString Folder = FDir.filePath(QStringLiteral("ro"));
  const QString Path = Folder + QStringLiteral("/zelksearch.ini");
  WriteBytes(Path, "[S]\nk=v\n");
  // Mode 0555 takes write permission off the folder, so no temporary file can be made beside the
  // ini for the rename.
  ASSERT_EQ(chmod(QFile::encodeName(Folder).constData(), 0555), 0);
  {
    TWithoutWriteOverride Unprivileged;  // the write runs in this thread
    const QByteArray Probe = QFile::encodeName(Folder + QStringLiteral("/probe"));
    // Checks that the folder really refuses a new file. O_EXCL makes the probe a newly created
    // file, which is then removed.
    if (const int Fd = ::open(Probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644); Fd >= 0) {
      ::close(Fd);
      ::unlink(Probe.constData());
      // Write permission is restored before skipping so the temporary folder can be deleted.
      chmod(QFile::encodeName(Folder).constData(), 0755);
      GTEST_SKIP() << "this process can write into a folder without write permission";
    }
    TZelkIniFile Ini(Path);
    EXPECT_THROW(Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new")), EIniFileException);
  }
  // Restored before reading back, and so QTemporaryDir can remove the folder at the end.
  chmod(QFile::encodeName(Folder).constData(), 0755);
  EXPECT_EQ(ReadBytes(Path), QByteArray("[S]\nk=v\n"));
}

TEST_F(IniFileTest, AnUnreadableFileIsNeverReplaced) {
  // A folder where the file should be: it exists, but cannot be read as text.
  ASSERT_TRUE(QDir().mkpath(IniPath()));
  WriteBytes(IniPath() + QStringLiteral("/inside"), "kept");
  TZelkIniFile Ini(IniPath());
  EXPECT_THROW(Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
  EXPECT_EQ(ReadBytes(IniPath() + QStringLiteral("/inside")), QByteArray("kept"));
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkKeepsTheLinkAndThePermissions) {
  const QString Target = FDir.filePath(QStringLiteral("real.ini"));
  WriteBytes(Target, "[S]\nk=v\n");
  ASSERT_TRUE(QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  // The ini path becomes a symbolic link to real.ini, which is readable and writable by its owner
  // only.
  ASSERT_TRUE(QFile::link(Target, IniPath()));
  TZelkIniFile Ini(IniPath());
  Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
  // Still a link after the save, so the new text reached real.ini and the link itself was not
  // replaced.
  EXPECT_TRUE(QFileInfo(IniPath()).isSymLink());
  EXPECT_EQ(ReadBytes(Target), QByteArray("[S]\nk=w\n"));
  // The mask keeps the owner, group and other flags and drops Qt's 0x0700 user flags, so only the
  // owner read and write bits may remain.
  EXPECT_EQ(QFileInfo(Target).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A memory store has no file name; Text returns the same serialized form a file store would save.
TEST(MemIniFileTest, KeepsValuesInMemoryOnly) {
  TZelkMemIniFile Ini;
  EXPECT_TRUE(Ini.FileName().isEmpty());
  Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  Ini.WriteBool(QStringLiteral("S"), QStringLiteral("b"), true);
  EXPECT_EQ(Ini.ReadString(QStringLiteral("s"), QStringLiteral("K"), QString()), QStringLiteral("v"));
  EXPECT_TRUE(Ini.ReadBool(QStringLiteral("S"), QStringLiteral("b"), false));
  EXPECT_EQ(Ini.Text(), QByteArray("[S]\nk=v\nb=1\n"));
  // The memory store refuses the same values the file store does.
  EXPECT_THROW(Ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\nb")), EIniFileException);
}

}  // namespace
