// The window's fields becoming criteria, the history merge and the screen fit,
// without a window.

#include "main_window/HistoryLists.h"
#include "main_window/ScreenFit.h"
#include "resultdata/SearchFields.h"
#include "resultdata/ZelkNativePath.h"

#include "search/SearchCriteria.h"

#include <QtTest>

using namespace zelk;

// Each test fills a TSearchFields by hand and checks what ApplySearchFields makes of it, or tests
// a helper the window uses, without creating any widget.
class SearchFieldsTest : public QObject {
  Q_OBJECT

private:
  // The criteria are cleared first, so fields that are left off show up as cleared values.
  static std::unique_ptr<TSearchCriteria> Mapped(const TSearchFields& Fields) {
    auto Criteria = std::make_unique<TSearchCriteria>();
    Criteria->Clear();
    ApplySearchFields(Fields, *Criteria);
    return Criteria;
  }

private slots:
  void sizeBounds_data() {
    QTest::addColumn<int>("SizeType");
    QTest::addColumn<qint64>("Kilobytes");
    QTest::addColumn<qint64>("Min");
    QTest::addColumn<qint64>("Max");
    // Kilobytes are multiplied by 1024. SizeType 0 sets the minimum, 1 sets the maximum, and -1
    // sets neither, so 100 gives 102400 or nothing.
    QTest::newRow("at least 100") << 0 << qint64(100) << qint64(102400) << qint64(0);
    QTest::newRow("at most 100") << 1 << qint64(100) << qint64(0) << qint64(102400);
    QTest::newRow("no type selected") << -1 << qint64(100) << qint64(0) << qint64(0);
    // 3000000 × 1024 = 3072000000 exceeds int32 but must stay positive, so the product is computed
    // in 64 bits.
    QTest::newRow("3000000 stays positive") << 0 << qint64(3000000) << qint64(3072000000) << qint64(0);
    // The expected value is computed as qint64, so it is 2199023254528 and not a wrapped int.
    QTest::newRow("int32 max in 64 bits") << 1 << qint64(2147483647) << qint64(0) << qint64(2147483647) * 1024;
  }

  void sizeBounds() {
    QFETCH(int, SizeType);
    QFETCH(qint64, Kilobytes);
    TSearchFields Fields;
    Fields.SizeOn = true;
    Fields.SizeType = SizeType;
    Fields.SizeKilobytes = Kilobytes;
    const auto Criteria = Mapped(Fields);
    QTEST(qint64(Criteria->Size().Min()), "Min");
    QTEST(qint64(Criteria->Size().Max()), "Max");
  }

  void timeTypes_data() {
    QTest::addColumn<int>("TimeType");
    // The row's index selects the criteria pair: 0 modified, 1 created, 2 accessed.
    QTest::newRow("modified") << 0;
    QTest::newRow("created") << 1;
    QTest::newRow("accessed") << 2;
  }

  void timeTypes() {
    QFETCH(int, TimeType);
    TSearchFields Fields;
    Fields.TimeOn = true;
    Fields.TimeType = TimeType;
    using namespace std::chrono;
    // Begin carries seconds and milliseconds, so a truncated copy would compare unequal.
    const TLocalTime Begin = local_days{2010y / 1 / 22} + 21h + 44s + 62ms;
    const TLocalTime End = local_days{2010y / 5 / 2} + 12h;
    Fields.TimeBegin = Begin;
    Fields.TimeEnd = End;
    const auto Criteria = Mapped(Fields);
    const TDateTimeCriteria& T = Criteria->TimeStamp();
    const QList<TLocalTime> After{T.ModifiedAfter(), T.CreatedAfter(), T.AccessedAfter()};
    const QList<TLocalTime> Before{T.ModifiedBefore(), T.CreatedBefore(), T.AccessedBefore()};
    // Only the chosen type's pair gets the bounds, and the other two stay LocalTimeZero.
    for (int I = 0; I < 3; ++I) {
      QVERIFY(After[I] == (I == TimeType ? Begin : LocalTimeZero));
      QVERIFY(Before[I] == (I == TimeType ? End : LocalTimeZero));
    }
  }

  void attributeBoxes() {
    TSearchFields Fields;
    Fields.AttributesOn = true;
    Fields.Archive = TTriState::Checked;
    Fields.Hidden = TTriState::Unchecked;
    Fields.System = TTriState::Grayed;
    Fields.Temporary = TTriState::Checked;
    const auto Criteria = Mapped(Fields);
    const TAttributesCriteria& A = Criteria->Attributes();
    // The tri-state boxes map as Checked to fsSet, Unchecked to fsUnset and Grayed to fsIgnore.
    QCOMPARE(A.Archive(), fsSet);
    QCOMPARE(A.Hidden(), fsUnset);
    QCOMPARE(A.System(), fsIgnore);
    QCOMPARE(A.Temporary(), fsSet);
  }

  void groupsOffLeaveClearedCriteria() {
    TSearchFields Fields;  // every group off, whatever its controls show
    Fields.SizeType = 0;
    Fields.SizeKilobytes = 5;
    Fields.Archive = TTriState::Checked;
    Fields.Hidden = TTriState::Checked;
    Fields.TimeBegin = std::chrono::local_days{std::chrono::year{1902} / 9 / 26};
    Fields.TimeEnd = std::chrono::local_days{std::chrono::year{1905} / 6 / 22};
    Fields.CaseSensitive = true;
    Fields.WholeWord = true;
    const auto Criteria = Mapped(Fields);
    TSearchCriteria Cleared;
    Cleared.Clear();
    // The result is compared with a freshly cleared criteria, so the test holds whatever Clear
    // sets.
    QCOMPARE(Criteria->Size().Min(), Cleared.Size().Min());
    QCOMPARE(Criteria->Size().Max(), Cleared.Size().Max());
    QCOMPARE(Criteria->Attributes().SetBits(), Cleared.Attributes().SetBits());
    QCOMPARE(Criteria->Attributes().UnsetBits(), Cleared.Attributes().UnsetBits());
    QVERIFY(Criteria->TimeStamp().ModifiedAfter() == LocalTimeZero);
    // Both content boxes are ticked, but AdvanceOn is off, so no content option is set.
    QCOMPARE(Criteria->Content().Options(), TContentSearchOptions(0));
  }

  void contentOptions_data() {
    QTest::addColumn<bool>("CaseSensitive");
    QTest::addColumn<bool>("WholeWord");
    QTest::addColumn<int>("Options");
    QTest::newRow("none") << false << false << 0;
    QTest::newRow("case") << true << false << int(csoCaseSensitive);
    QTest::newRow("word") << false << true << int(csoWholeWord);
    QTest::newRow("both") << true << true << int(csoCaseSensitive | csoWholeWord);
  }

  void contentOptions() {
    QFETCH(bool, CaseSensitive);
    QFETCH(bool, WholeWord);
    TSearchFields Fields;
    Fields.AdvanceOn = true;
    Fields.CaseSensitive = CaseSensitive;
    Fields.WholeWord = WholeWord;
    // The options are the bitwise OR of csoCaseSensitive and csoWholeWord for the ticked boxes.
    QTEST(int(Mapped(Fields)->Content().Options()), "Options");
  }

  void nameLocationPhrase_data() {
    QTest::addColumn<QString>("Mask");
    QTest::addColumn<bool>("Accurate");
    QTest::addColumn<QString>("Pattern");
    // When Accurate is off, each ';'-separated pattern is trimmed and wrapped in '*'. An empty
    // mask gives "**", "*.txt" gives "**.txt*" without collapsing the stars, and "hidden; c.t"
    // gives "*hidden*;*c.t*". When Accurate is on, the mask passes unchanged.
    QTest::newRow("empty wrapped") << QString() << false << QStringLiteral("**");
    QTest::newRow("*.txt wrapped") << QStringLiteral("*.txt") << false << QStringLiteral("**.txt*");
    QTest::newRow("exact") << QStringLiteral("a.txt") << true << QStringLiteral("a.txt");
    QTest::newRow("chinese wrapped") << QStringLiteral("报告") << false << QStringLiteral("*报告*");
    QTest::newRow("each pattern wrapped") << QStringLiteral("hidden; c.t") << false << QStringLiteral("*hidden*;*c.t*");
  }

  void nameLocationPhrase() {
    QFETCH(QString, Mask);
    QFETCH(bool, Accurate);
    QFETCH(QString, Pattern);
    TSearchFields Fields;
    Fields.Mask = Mask;
    Fields.Accurate = Accurate;
    // Location and phrase pass through as given, Chinese characters included, and Subfolders is
    // copied as is.
    Fields.Location = QStringLiteral("/tmp/甲;/home");
    Fields.Subfolders = false;
    Fields.Phrase = QStringLiteral("文字");
    const auto Criteria = Mapped(Fields);
    QCOMPARE(QString::fromStdString(Criteria->Files().FileName()), Pattern);
    QCOMPARE(QString::fromStdString(Criteria->Files().Location()), QStringLiteral("/tmp/甲;/home"));
    QCOMPARE(Criteria->Files().Subfolders(), false);
    QCOMPARE(QString::fromStdString(Criteria->Content().Phrase()), QStringLiteral("文字"));
  }

  void locationKeepsUndecodableBytes() {
    const std::string Folder = "/tmp/caf\xe9;/home/\xe7\x94\xb2";
    TSearchFields Fields;
    // Bytes that ZelkDecodePath turns into a QString must come back byte for byte in the
    // criteria's location.
    Fields.Location = ZelkDecodePath(Folder);
    QCOMPARE(Mapped(Fields)->Files().Location(), Folder);
  }

  void sizeText_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Converts");
    QTest::addColumn<int>("Value");
    // Digits with surrounding blanks are accepted up to 2147483647. One more fails, as do empty
    // text, a sign, a decimal point, letters and 20 digits.
    QTest::newRow("digits") << QStringLiteral("123") << true << 123;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << true << 7;
    QTest::newRow("int32 max") << QStringLiteral("2147483647") << true << 2147483647;
    QTest::newRow("too large") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << QStringLiteral("12a3") << false << 0;
    QTest::newRow("negative") << QStringLiteral("-5") << false << 0;
    QTest::newRow("fraction") << QStringLiteral("1.5") << false << 0;
    QTest::newRow("twenty digits") << QStringLiteral("12345678901234567890") << false << 0;
  }

  void sizeText() {
    QFETCH(QString, Text);
    QFETCH(bool, Converts);
    // Anything that is not a whole number from 0 to int32 max yields an empty optional.
    const std::optional<std::int32_t> Value = ParseSizeText(Text);
    QCOMPARE(Value.has_value(), Converts);
    if (Converts) QTEST(int(*Value), "Value");
  }

  void localTimeRoundTrip() {
    using namespace std::chrono;
    // The 62 ms do not show in the seconds format, and 21h + 44s reads as 21:00:44.
    const QDateTime Layout = FromLocalTime(local_days{2010y / 1 / 22} + 21h + 44s + 62ms);
    QCOMPARE(Layout.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QStringLiteral("2010-01-22 21:00:44"));
    // Midnight on 1899-12-30 maps to LocalTimeZero.
    QVERIFY(ToLocalTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))) == LocalTimeZero);
    // The day before zero maps both ways too, so earlier times are not clamped.
    const TLocalTime DayBefore = local_days{1899y / 12 / 29} + 6h;
    QVERIFY(ToLocalTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))) == DayBefore);
    QCOMPARE(FromLocalTime(DayBefore), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Milliseconds survive the round trip.
    QVERIFY(ToLocalTime(FromLocalTime(local_days{2024y / 7 / 1} + 12h + 250ms)) == local_days{2024y / 7 / 1} + 12h + 250ms);
  }

  void historyMerge() {
    // Ten distinct texts: the new one heads, nine remain.
    QStringList Nine;
    for (int I = 1; I <= 9; ++I) Nine << QStringLiteral("t%1").arg(I);
    QStringList Merged = MergeHistory(Nine, QStringLiteral("new"));
    QCOMPARE(Merged.size(), 9);
    QCOMPARE(Merged.first(), QStringLiteral("new"));
    // The limit is nine, so the oldest entry, t9, is the one dropped.
    QCOMPARE(Merged.last(), QStringLiteral("t8"));
    // Entries are kept exactly as typed: another letter case is another entry.
    Merged = MergeHistory({QStringLiteral("Alpha"), QStringLiteral("beta")}, QStringLiteral("BETA"));
    QCOMPARE(Merged, QStringList({QStringLiteral("BETA"), QStringLiteral("Alpha"), QStringLiteral("beta")}));
    // A reused entry moves to the head, once.
    Merged = MergeHistory({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("c"));
    QCOMPARE(Merged, QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // Stored exact repeats and empty values collapse.
    Merged =
        MergeHistory({QStringLiteral("x"), QString(), QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("y")},
                     QStringLiteral("z"));
    // An empty value and the second "x" are dropped, while "X" stays as a separate entry.
    QCOMPARE(Merged, QStringList({QStringLiteral("z"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("y")}));
    // The key is the list name followed by the index.
    QCOMPARE(HistoryKey(QStringLiteral("Masks"), 1), QStringLiteral("Masks1"));
  }

  void screenFit() {
    // The two screens sit side by side, with the second starting at x = 1920.
    const QList<QRect> Screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect OnSecond(2000, 100, 870, 500);
    QCOMPARE(FitOntoScreens(OnSecond, Screens), OnSecond);
    const QRect PartlyOff(1800, 200, 870, 500);  // title bar reachable
    QCOMPARE(FitOntoScreens(PartlyOff, Screens), PartlyOff);
    // A window that lies on no screen is moved onto the first screen and keeps its size.
    const QRect Gone(5000, 3000, 870, 500);
    const QRect Fitted = FitOntoScreens(Gone, Screens);
    QVERIFY(Screens.first().contains(Fitted));
    QCOMPARE(Fitted.size(), QSize(870, 500));
    const QRect AboveTop(100, -400, 870, 500);  // title bar above the screen
    QVERIFY(Screens.first().contains(FitOntoScreens(AboveTop, Screens)));
    // A window larger than the first screen is shrunk to fit it, 1920 × 1080.
    const QRect Huge(-10000, -10000, 5000, 4000);
    QCOMPARE(FitOntoScreens(Huge, Screens).size(), QSize(1920, 1080));
  }
};

QTEST_GUILESS_MAIN(SearchFieldsTest)
#include "SearchFieldsTest.moc"
