// zelkfind --lines: path:line:text for the lines of UTF-8, GB18030 and
// UTF-16 BE files, binary files and files that are gone.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/LinePrinter.h"
#include "search/CharTables.h"
#include "search/ContentCriteria.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;
using zelk::cli::TLinePrinter;

// As zelkfind starts: the locale from the environment (C.UTF-8 when it has
// none), then the character tables.
const bool LocaleReady = [] {
  std::setlocale(LC_ALL, "");
  if (!zelk::LocaleIsUtf8()) std::setlocale(LC_ALL, "C.UTF-8");
  zelk::InitCharTables();
  return true;
}();

class LinePrinterTest : public testing::Test {
protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "zelk-lines-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Folder = Template + "/";
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Write(const std::string& Name, const std::string& Bytes) const {
    std::ofstream(Folder + Name, std::ios::binary) << Bytes;
    return Folder + Name;
  }

  // What the printer writes for Paths, searching for Phrase.
  static std::string Printed(const std::vector<std::string>& Paths, const std::string& Phrase,
                             zelk::TContentSearchOptions Options = 0) {
    std::FILE* Out = std::tmpfile();
    {
      zelk::cli::TOutputWriter Writer(fileno(Out));
      TLinePrinter Printer(Writer, zelk::PrepareVariants(Phrase), Options);
      for (const std::string& Path : Paths) EXPECT_TRUE(Printer.Print(Path));
      EXPECT_TRUE(Writer.Drain(zelk::cli::TOutputWriter::TClock::time_point::max()));
    }
    std::string Text(static_cast<size_t>(std::ftell(Out)), '\0');
    std::rewind(Out);
    Text.resize(std::fread(Text.data(), 1, Text.size(), Out));
    std::fclose(Out);
    return Text;
  }

  std::string Folder;
};

TEST_F(LinePrinterTest, LinesOfEveryEncodingInUtf8) {
  const std::string Utf8 = Write("u.txt", "one\r\n这是中文\r\nthree 中文\n");
  // The same lines in GB18030 and in UTF-16 BE with its mark.
  const std::string Gb = Write("g.txt", "one\r\n\xD5\xE2\xCA\xC7\xD6\xD0\xCE\xC4\r\nthree \xD6\xD0\xCE\xC4\n");
  const std::string Be = Write("b.txt", std::string("\xFE\xFF\0o\0n\0e\0\n\x8F\xD9\x66\x2F\x4E\x2D\x65\x87\0\n", 20));
  EXPECT_EQ(Printed({Utf8, Gb, Be}, "中文"), Utf8 + ":2:这是中文\n" + Utf8 + ":3:three 中文\n" + Gb + ":2:这是中文\n" +
                                                 Gb + ":3:three 中文\n" + Be + ":2:这是中文\n");
  EXPECT_EQ(Printed({Utf8}, "中文", zelk::csoWholeWord), Utf8 + ":3:three 中文\n");
}

TEST_F(LinePrinterTest, BinaryAndVanishedFiles) {
  const std::string Binary = Write("bin", std::string("x\0y needle", 10));
  EXPECT_EQ(Printed({Binary, Folder + "gone"}, "needle"), "Binary file " + Binary + " matches\n");
}

}  // namespace
