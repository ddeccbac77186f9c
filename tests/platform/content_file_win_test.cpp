// Opening files for their content on Windows (run under wine by ./test.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ContentFile.h"

using namespace zelk;

namespace {

namespace fs = std::filesystem;

std::string Utf8Of(const fs::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

class ContentFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    FRoot = fs::temp_directory_path() / (L"zelk-content-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(FRoot / L"文件夹");
    std::ofstream(FRoot / L"内容.txt", std::ios::binary) << "0123456789";
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(FRoot, Ec);
  }
  fs::path FRoot;
};

TEST_F(ContentFileTest, ReadsAFileThatAnotherProgramHoldsOpenForWriting) {
  // A writer that shares the file, as editors and logs do: the reader must
  // grant it write and delete sharing in turn, or the open fails.
  const HANDLE Writer =
      CreateFileW((FRoot / L"内容.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
  TContentFile File = TContentFile::Open(Utf8Of(FRoot / L"内容.txt"));
  ASSERT_TRUE(File.IsOpen()) << File.Error();
  EXPECT_EQ(File.Size(), 10u);
  char Buffer[16] = {};
  EXPECT_EQ(File.Read(Buffer, 4), 4);
  EXPECT_EQ(std::string(Buffer, 4), "0123");
  ASSERT_TRUE(File.Seek(8));
  EXPECT_EQ(File.Read(Buffer, sizeof Buffer), 2);
  EXPECT_EQ(File.Read(Buffer, sizeof Buffer), 0);  // the end
  File.Close();
  CloseHandle(Writer);
}

TEST_F(ContentFileTest, RefusesFoldersAndMissingFiles) {
  const TContentFile Folder = TContentFile::Open(Utf8Of(FRoot / L"文件夹"));
  EXPECT_FALSE(Folder.IsOpen());
  EXPECT_FALSE(Folder.Error().empty());
  const TContentFile Missing = TContentFile::Open(Utf8Of(FRoot / L"没有.txt"));
  EXPECT_FALSE(Missing.IsOpen());
  EXPECT_FALSE(Missing.Error().empty());
}

}  // namespace
