// Generated inputs for the ini reader and writer: thousands of deterministic
// mutations of real settings files. Every read gives a value or the default,
// never an exception; a write is either refused with EIniFileException and
// changes nothing, or reads back exactly and leaves every other key as it was.

#include "settings/ZelkIniFile.h"
#include "settings/ZelkIniText.h"

#include "support/FuzzMutations.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const char* const kSamples[] = {
    "[General]\nUseAnimateEffect=1\nListType=3\nAccurateMatch=0\n[Window]\nLeft=100\nTop=$64\nWidth=0x320\n"
    "Height=600\nState=2\n",
    "\xEF\xBB\xBF; zelksearch\r\n[History_Mask]\r\nMask1=*.txt\r\nMask2=\"  报告 \"\r\nMask3='x'\r\n\r\n[Layout]\r\n"
    "VisibleColumns=0,1,2,3\r\nColumnWidths=200,80,120\r\nSortColumn=-1\r\n",
    "  [ Web ]  \nAdUrl = http://127.0.0.1/ads  \n# comment\nno equals sign\n[web]\nAdUrl=second\n[Options]\nSize=1\n"
    "Time=0\n",
    "key before any section=1\n[Empty]\n[Preview]\nVisible=1\nSplitter=2147483647\nBig=2147483648\n",
};

const std::vector<std::string> kTokens = {"[",  "]", "=", "\n", "\r\n", "\r", ";", "#", "\"", "'", " ", "\t",
                                          "$", "0x", "-", "\xEF\xBB\xBF", "[Window]\n", "[window]", "Left=",
                                          "\xE3\x80\x80", std::string("\0", 1), "\xFF"};

const QString kSections[] = {"General", "Window", "window", "History_Mask", "Layout", "Web", "Options",
                             "Preview", "Empty",  "New",    "报告",         " x",     "a]b"};

// Every key of every probed section with the value it reads as; the text is
// parsed once (each read of the store parses it anew).
std::map<std::pair<QString, QString>, QString> Snapshot(const TZelkMemIniFile& Ini) {
  const zelk::ini::TIniText Text(Ini.Text());
  std::map<std::pair<QString, QString>, QString> Values;
  for (const QString& Section : kSections)
    for (const QString& Key : Text.Keys(Section))
      Values[{Section.toLower(), Key.toLower()}] = Text.Read(Section, Key).value_or(QStringLiteral("<absent>"));
  return Values;
}

TEST(IniFuzzTest, MutatedFilesReadAndWriteByTheRules) {
  zelk::fuzz::TMutator Mutator(20240501, kTokens);
  int Refused = 0, Written = 0;
  for (int Input = 0; Input < 3000; ++Input) {
    const std::string Text = Mutator.Mutate(kSamples[Mutator.Below(std::size(kSamples))]);
    SCOPED_TRACE("input " + std::to_string(Input));
    TZelkMemIniFile Ini;
    Ini.SetText(QByteArray::fromStdString(Text));

    // Reads through the store: a value or the default, never an exception.
    const QString Probe = kSections[Mutator.Below(std::size(kSections))];
    const QStringList Keys = Ini.ReadSection(Probe);
    if (!Keys.isEmpty()) {
      EXPECT_TRUE(Ini.SectionExists(Probe)) << Probe.toStdString();
      const QString& Key = Keys[static_cast<qsizetype>(Mutator.Below(static_cast<size_t>(Keys.size())))];
      EXPECT_TRUE(Ini.ValueExists(Probe, Key)) << Key.toStdString();
      (void)Ini.ReadInteger(Probe, Key, 7);
      (void)Ini.ReadBool(Probe, Key, true);
    }

    // One write of a mutated name and value.
    const QString Section = Mutator.OneIn(4) ? QString::fromUtf8(Mutator.Mutate("Window"))
                                             : kSections[Mutator.Below(std::size(kSections))];
    const QString Key = QString::fromUtf8(Mutator.Mutate(Mutator.OneIn(2) ? "Left" : "Mask1"));
    const QString Value = QString::fromUtf8(Mutator.Mutate(Mutator.OneIn(2) ? " 报告 *.txt" : "\"quoted\""));
    const auto Before = Snapshot(Ini);
    const QByteArray TextBefore = Ini.Text();
    if (!zelk::ini::CheckWrite(Section, Key, Value).isEmpty()) {
      EXPECT_THROW(Ini.WriteString(Section, Key, Value), EIniFileException);
      EXPECT_EQ(Ini.Text(), TextBefore);
      ++Refused;
      continue;
    }
    ASSERT_NO_THROW(Ini.WriteString(Section, Key, Value));
    ++Written;
    EXPECT_EQ(Ini.ReadString(Section, Key, QStringLiteral("<absent>")), Value)
        << "[" << Section.toStdString() << "] " << Key.toStdString();
    auto After = Snapshot(Ini);
    auto Expected = Before;
    Expected.erase({Section.toLower(), Key.toLower()});
    After.erase({Section.toLower(), Key.toLower()});
    EXPECT_EQ(After, Expected) << "a write changed another key";
    // Writing the same value again changes nothing.
    const QByteArray Once = Ini.Text();
    Ini.WriteString(Section, Key, Value);
    EXPECT_EQ(Ini.Text(), Once);
  }
  // The mutations reach both outcomes in numbers.
  EXPECT_GT(Refused, 100);
  EXPECT_GT(Written, 800);
}

}  // namespace
