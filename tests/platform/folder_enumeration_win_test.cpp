// Folder enumeration on Windows (run under wine by ./test.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/DirectoryReader.h"
#include "platform/FolderEnumeration_win.h"

using namespace zelk;

namespace {

namespace fs = std::filesystem;

// Copies the path's UTF-8 code units byte for byte into a plain std::string, which is the form
// EnumerateFolder, ExamineEntry and the folder handles take.
std::string Utf8Of(const fs::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

// Gathers every reported entry into a map keyed by its name, so tests can look entries up and
// count them. An entry with a name already seen would replace the earlier one. The status is
// written only when Error is non-null.
std::map<std::string, TFindData> Entries(const std::string& Folder, const std::string& Mask,
                                         uint32_t* Error = nullptr) {
  std::map<std::string, TFindData> Result;
  const uint32_t Status = EnumerateFolder(Folder, Mask, [&](TFindData&& Data) {
    Result[Data.Name] = std::move(Data);
    return true;
  });
  if (Error) *Error = Status;
  return Result;
}

class FolderEnumerationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps concurrent runs apart, and remove_all first clears anything
    // an earlier run with the same id left behind.
    FRoot = fs::temp_directory_path() / (L"zelk-enum-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(FRoot);
    // The Chinese names check that names survive the UTF-8 to UTF-16 conversion in both
    // directions.
    fs::create_directories(FRoot / L"子目录");
    // Binary mode writes exactly the five bytes that the Size check expects.
    std::ofstream(FRoot / L"中文名.txt", std::ios::binary) << "12345";
    std::ofstream(FRoot / L"hidden.dat", std::ios::binary) << "h";
    std::ofstream(FRoot / L"readonly.txt", std::ios::binary) << "r";
    // The attributes are set after the streams have closed their files. SetFileAttributesW
    // replaces the whole attribute set, so hidden.dat carries only the hidden bit.
    SetFileAttributesW((FRoot / L"hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((FRoot / L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void TearDown() override {
    // The read-only bit is cleared first, so that the read-only attribute does not stop the
    // removal.
    SetFileAttributesW((FRoot / L"readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code Ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(FRoot, Ec);
  }
  // The folder is passed with a trailing backslash; TFolderHandle::Open below is given the root
  // without one.
  std::string Folder() const { return Utf8Of(FRoot) + "\\"; }

  fs::path FRoot;
};

TEST_F(FolderEnumerationTest, RealAttributesSizesAndNames) {
  uint32_t Error = 1;
  const auto Found = Entries(Folder(), "*", &Error);
  EXPECT_EQ(Error, 0u);
  // The four entries are 子目录, 中文名.txt, hidden.dat and readonly.txt, so hidden entries are listed
  // as well.
  ASSERT_EQ(Found.size(), 4u);  // "." and ".." are left out
  EXPECT_EQ(Found.at("中文名.txt").Size, 5);
  EXPECT_NE(Found.at("子目录").Attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(Found.at("hidden.dat").Attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(Found.at("readonly.txt").Attributes & FILE_ATTRIBUTE_READONLY, 0u);
  // The plain file shows neither bit, so each entry's attributes are its own and are not shared
  // with the others.
  EXPECT_EQ(Found.at("中文名.txt").Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
}

TEST_F(FolderEnumerationTest, TheThreeFileTimes) {
  const HANDLE File = CreateFileW((FRoot / L"中文名.txt").c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE);
  // Three distinct 100-nanosecond tick counts, so a swap of any two fields would show.
  const uint64_t Created = 133'000'000'000'000'000ULL, Accessed = 133'100'000'000'000'000ULL,
                 Written = 133'200'000'000'000'000ULL;
  // Splits the 64-bit count into FILETIME's low and high 32-bit halves.
  const auto Win = [](uint64_t T) { return ::FILETIME{static_cast<DWORD>(T), static_cast<DWORD>(T >> 32)}; };
  const ::FILETIME C = Win(Created), A = Win(Accessed), W = Win(Written);
  ASSERT_TRUE(SetFileTime(File, &C, &A, &W));
  // A file system that keeps no creation time of its own (wine on most Linux
  // ones) answers another; the enumeration gives what the file reports.
  ::FILETIME Reported{};
  ASSERT_TRUE(GetFileTime(File, &Reported, nullptr, nullptr));
  CloseHandle(File);
  const TFindData Data = Entries(Folder(), "*.txt").at("中文名.txt");
  // Rebuilds the 64-bit count from the halves that GetFileTime reported, since the file system may
  // have stored a different creation time.
  EXPECT_EQ(WinTicksOf(Data.CreationTime), (uint64_t{Reported.dwHighDateTime} << 32) | Reported.dwLowDateTime);
  EXPECT_NE(WinTicksOf(Data.CreationTime), 0u);
  EXPECT_EQ(WinTicksOf(Data.LastAccessTime), Accessed);
  EXPECT_EQ(WinTicksOf(Data.LastWriteTime), Written);
}

TEST_F(FolderEnumerationTest, MasksFollowTheSystemsWildcardRules) {
  // The two matches are 中文名.txt and readonly.txt.
  EXPECT_EQ(Entries(Folder(), "*.TXT").size(), 2u);  // letter case does not count
  // ? stands for exactly one character, here 文.
  EXPECT_EQ(Entries(Folder(), "中?名.*").size(), 1u);
  // Under the system's rules *.* also matches 子目录, which has no dot, so all four entries are
  // counted.
  EXPECT_EQ(Entries(Folder(), "*.*").size(), 4u);
  uint32_t Error = 1;
  // Error starts at 1, so the 0 checked below can only come from the call.
  EXPECT_TRUE(Entries(Folder(), "*.none", &Error).empty());
  EXPECT_EQ(Error, 0u);  // no match is no error
}

TEST_F(FolderEnumerationTest, AMissingFolderIsAnError) {
  uint32_t Error = 0;
  EXPECT_TRUE(Entries(Folder() + "no such folder\\", "*", &Error).empty());
  EXPECT_NE(Error, 0u);
}

TEST_F(FolderEnumerationTest, PathsBeyondTheOldLimit) {
  std::wstring Long = L"\\\\?\\" + FRoot.wstring();
  std::string Utf8 = Folder();
  for (int I = 0; I < 8; ++I) {
    // Each part is 10 Chinese characters (30 UTF-8 bytes), a dash, 30 x's and a digit: 62 bytes,
    // or 63 with its backslash, so the eight parts add 504 bytes.
    const std::wstring Part = L"一个很长的文件夹名字-" + std::wstring(30, L'x') + std::to_wstring(I);
    Long += L"\\" + Part;
    // CreateDirectoryW makes one level per call, so the levels are created in order.
    ASSERT_TRUE(CreateDirectoryW(Long.c_str(), nullptr)) << I;
    Utf8 += Utf8Of(fs::path(Part)) + "\\";
  }
  const HANDLE File = CreateFileW((Long + L"\\深处.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE);
  CloseHandle(File);
  ASSERT_GT(Utf8.size(), 300u);
  // A plain UTF-8 path with no prefix: the enumeration itself has to cope with the length.
  const auto Found = Entries(Utf8, "*");
  EXPECT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found.empty() ? "" : Found.begin()->first, "深处.txt");
  // Removed here, deepest first: the fixture's remove_all cannot reach so far.
  EXPECT_TRUE(DeleteFileW((Long + L"\\深处.txt").c_str()));
  for (int I = 0; I < 8; ++I) {
    EXPECT_TRUE(RemoveDirectoryW(Long.c_str())) << I;
    // Cutting at the last backslash steps up one level. After eight steps only the prefixed root
    // remains, and remove_all handles that.
    Long.resize(Long.rfind(L'\\'));
  }
}

// A folder handle holds the folder's path: opening checks the folder, the
// parent is found by dropping the last name and proves the same folder.
TEST_F(FolderEnumerationTest, FolderHandlesByPath) {
  const TFolderHandle Root = TFolderHandle::Open(Utf8Of(FRoot));  // no trailing delimiter
  ASSERT_TRUE(Root.IsOpen());
  const TFolderHandle Sub = TFolderHandle::OpenAt(Root, "子目录");
  ASSERT_TRUE(Sub.IsOpen()) << Sub.Error();
  uint64_t RootVolume = 0, RootIndex = 0, Volume = 0, Index = 0;
  ASSERT_TRUE(Root.Identify(RootVolume, RootIndex));
  // The parent is opened from Sub alone and must identify as the same folder as Root by both
  // volume and index.
  ASSERT_TRUE(TFolderHandle::OpenParent(Sub).Identify(Volume, Index));
  EXPECT_EQ(Volume, RootVolume);
  EXPECT_EQ(Index, RootIndex);
  ASSERT_TRUE(Sub.Identify(Volume, Index));
  EXPECT_NE(Index, RootIndex);

  const struct {
    const char* Name;
    int Error;
  } Failures[] = {{"中文名.txt", ENOTDIR}, {"missing", ENOENT}};
  for (const auto& Case : Failures) {
    const TFolderHandle Failed = TFolderHandle::OpenAt(Root, Case.Name);
    EXPECT_FALSE(Failed.IsOpen()) << Case.Name;
    EXPECT_EQ(Failed.Error(), Case.Error) << Case.Name;
  }

  TDirListing Listing = TDirListing::Read(Root.Duplicate());
  EXPECT_EQ(Listing.Error(), 0);
  std::map<std::string, bool> Names;
  for (TDirEntry& Entry : Listing.Entries()) Names[Entry.Name()] = Entry.IsDirectory();
  // Four names here too: the listing leaves out . and .. as well.
  EXPECT_EQ(Names.size(), 4u);
  EXPECT_TRUE(Names["子目录"]);
  EXPECT_FALSE(Names["中文名.txt"]);

  TFindData Data;
  // ExamineEntry looks up one name in a folder given with a trailing backslash. It returns false
  // for a name that is not there.
  ASSERT_TRUE(ExamineEntry(Folder(), "中文名.txt", Data));
  EXPECT_EQ(Data.Size, 5);
  EXPECT_FALSE(ExamineEntry(Folder(), "missing", Data));
}

}  // namespace
