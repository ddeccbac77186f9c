// Settings read at creation and written at destruction, the history lists
// through the window, and closing on SIGTERM.

#include "WindowTestAccess.h"
#include "WindowTestEnv.h"

#include "main_window/ScreenFit.h"
#include "main_window/SignalCloser.h"
#include "main_window/ZelkSearchMain.h"
#include "main_window/results/ZelkExplorerListView.h"

#include "controls/ZelkLinkLabel.h"
#include "documents/DoubleDocumentSource.h"
#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>

namespace {

// Every settings read and write in this file goes through this store, and init resets it before
// each test slot and each data row, so values written by one test do not carry over into the next.
TZelkAppModule* General() { return WindowTestEnv::Settings(); }

QString Read(const QString& Section, const QString& Key) {
  return General()->ReadString(Section, Key, QStringLiteral("<none>"));
}

// Finds the box by object name instead of through Ui, so a null result means the form built no box
// with that name; the first use checks for null before clicking.
QCheckBox* DocumentsBox(const TForm_SearchMain& Form) {
  return Form.findChild<QCheckBox*>(QStringLiteral("Check_Documents"));
}

// Copies the combo's item texts in display order, so a whole history list can be compared in one
// QCOMPARE, duplicates included.
QStringList Items(const QComboBox* Combo) {
  QStringList Result;
  for (int I = 0; I < Combo->count(); ++I) Result << Combo->itemText(I);
  return Result;
}

}  // namespace

// Each slot builds its own TForm_SearchMain on the stack. Settings are written when a form is
// destroyed, so tests close an inner scope to destroy the form, then read the stored keys or build
// a fresh form to see what it restores.
class WindowSettingsTest : public QObject {
  Q_OBJECT

private slots:
  void init() { WindowTestEnv::ResetSettings(); }

  // The expected bounds come from the same DefaultWindowBounds call, with a 1180×560 request and
  // the primary screen's available area, so the test holds on any screen size; the contains check
  // adds that the window lies fully on that screen.
  void defaultsWithoutSettings() {
    TForm_SearchMain Form(WindowTestEnv::Services());
    // Wide enough for the location column where the screen allows, on it.
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(Form.geometry(), DefaultWindowBounds(QSize(1180, 560), Screen));
    QVERIFY(Screen.contains(Form.geometry()));
    QCOMPARE(Ui(Form).List_Files->ViewStyle(), int(lvsReport));
    QVERIFY(!Ui(Form).Check_UseAnimateEffect->isChecked());
    QVERIFY(!Ui(Form).Check_AccurateMatch->isChecked());
    QVERIFY(!Ui(Form).List_Files->GridLines());
    QCOMPARE(Ui(Form).Edit_Mask->count(), 0);
    // No folder in the history: the field starts with the home folder.
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), QDir::homePath());
  }

  // Paths1 is the newest entry of the folder history. The field must take it over Paths2 and over
  // the home folder used when the history is empty.
  void folderFieldStartsWithTheLatestFolder() {
    General()->WriteString(QStringLiteral("Paths"), QStringLiteral("Paths1"), QStringLiteral("/srv/latest"));
    General()->WriteString(QStringLiteral("Paths"), QStringLiteral("Paths2"), QStringLiteral("/srv/older"));
    TForm_SearchMain Form(WindowTestEnv::Services());
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), QStringLiteral("/srv/latest"));
  }

  // Three form lifetimes. The first changes position, size, options and list style, then writes
  // them on destruction. The second restores them and closes maximized. The third opens maximized
  // and returns to the saved normal size.
  void roundTrip() {
    {
      TForm_SearchMain Form(WindowTestEnv::Services());
      Form.move(100, 120);
      Form.resize(700, 450);
      Ui(Form).Check_UseAnimateEffect->setChecked(true);
      Ui(Form).Check_AccurateMatch->setChecked(true);
      Ui(Form).MenuItem_List->trigger();
    }
    QCOMPARE(Read("Window", "Left"), QStringLiteral("100"));
    QCOMPARE(Read("Window", "Top"), QStringLiteral("120"));
    QCOMPARE(Read("Window", "Width"), QStringLiteral("700"));
    QCOMPARE(Read("Window", "Height"), QStringLiteral("450"));
    // A window closed in its normal state stores State 0.
    QCOMPARE(Read("Window", "State"), QStringLiteral("0"));
    QCOMPARE(Read("General", "UseAnimateEffect"), QStringLiteral("1"));
    QCOMPARE(Read("Match", "Accurate"), QStringLiteral("1"));
    QCOMPARE(Read("Explorer", "ListType"), QStringLiteral("2"));
    QCOMPARE(Read("Explorer", "GridLines"), QStringLiteral("<none>"));

    {
      TForm_SearchMain Form(WindowTestEnv::Services());
      QCOMPARE(Form.pos(), QPoint(100, 120));
      QVERIFY(Ui(Form).Check_UseAnimateEffect->isChecked());
      QVERIFY(Ui(Form).Panel_Options->AnimateEffect());
      QVERIFY(Ui(Form).Check_AccurateMatch->isChecked());
      QCOMPARE(Ui(Form).List_Files->ViewStyle(), int(lvsList));
      // The radio marks start as laid out, whatever style was restored.
      QVERIFY(Ui(Form).MenuItem_Detail->isChecked());
      // Closing while maximized must store State 2 and keep the normal-state bounds written
      // earlier (Left 100, Width 700), not the maximized geometry.
      Form.showMaximized();
      QVERIFY(QTest::qWaitForWindowExposed(&Form));
      Ui(Form).Check_UseAnimateEffect->setChecked(false);
    }
    // Closed maximized: the state is 2, the bounds of the normal state stay.
    QCOMPARE(Read("Window", "State"), QStringLiteral("2"));
    QCOMPARE(Read("Window", "Left"), QStringLiteral("100"));
    QCOMPARE(Read("Window", "Width"), QStringLiteral("700"));
    QCOMPARE(Read("General", "UseAnimateEffect"), QStringLiteral("0"));

    // State 2 makes the form open maximized. showNormal must then give back the 700×450 saved by
    // the first form.
    TForm_SearchMain Form(WindowTestEnv::Services());
    QVERIFY(Form.windowState() & Qt::WindowMaximized);
    Form.showNormal();
    QCOMPARE(Form.size(), QSize(700, 450));
  }

  void layoutAndOptionsSurviveARestart() {
    {
      TForm_SearchMain Form(WindowTestEnv::Services());
      Form.resize(1000, 500);
      Form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&Form));
      // The left pane width of 330 is stored under Layout/LeftWidth.
      Ui(Form).Splitter1->setSizes({330, 670});
      // With Type hidden and Attributes shown, the stored VisibleColumns text is the index list
      // 1,3,6,8.
      Ui(Form).List_Files->SetColumnVisible(rcType, false);
      Ui(Form).List_Files->SetColumnVisible(rcAttributes, true);
      Ui(Form).List_Files->DetailsView()->horizontalHeader()->resizeSection(rcName, 321);
      Ui(Form).List_Files->ClickColumn(rcSize);
      // The second click on the same column turns the sort to descending. This is stored as
      // SortColumn 1, which is rcSize, and SortDescending 1, and the header's sort indicator must
      // follow it after the restart.
      Ui(Form).List_Files->ClickColumn(rcSize);  // descending
      // Clicking Time and Advance ticks them and unfolds their groups. Options/Time is stored as
      // 1, while Size, which was never ticked, is stored as 0.
      for (QCheckBox* Box : {Ui(Form).Check_Time, Ui(Form).Check_Advance}) Box->click();
      Ui(Form).Check_WholeWord->setChecked(true);
    }
    QCOMPARE(Read("Layout", "LeftWidth"), QStringLiteral("330"));
    QCOMPARE(Read("Layout", "VisibleColumns"), QStringLiteral("1,3,6,8"));
    QCOMPARE(Read("Layout", "SortColumn"), QStringLiteral("1"));
    QCOMPARE(Read("Layout", "SortDescending"), QStringLiteral("1"));
    QCOMPARE(Read("Options", "Time"), QStringLiteral("1"));
    QCOMPARE(Read("Options", "Size"), QStringLiteral("0"));

    TForm_SearchMain Form(WindowTestEnv::Services());
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // Splitter sizes are only applied once the shown window is laid out, so the check retries
    // until the left pane reaches 330.
    QTRY_COMPARE(Ui(Form).Splitter1->sizes().value(0), 330);
    QVERIFY(!Ui(Form).List_Files->IsColumnVisible(rcType));
    QVERIFY(Ui(Form).List_Files->IsColumnVisible(rcAttributes));
    QCOMPARE(Ui(Form).List_Files->DetailsView()->horizontalHeader()->sectionSize(rcName), 321);
    QCOMPARE(Ui(Form).List_Files->SortColumn(), int(rcSize));
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcSize), sdDescending);
    QCOMPARE(Ui(Form).List_Files->DetailsView()->horizontalHeader()->sortIndicatorSection(), int(rcSize));
    QVERIFY(Ui(Form).Check_Time->isChecked());
    // An enabled start-date field shows the restored Time group was unfolded, not only ticked.
    QVERIFY(Ui(Form).DateTime_Begin->isEnabled());  // the group unfolded, not only ticked
    QVERIFY(Ui(Form).Check_Advance->isChecked());
    QVERIFY(Ui(Form).Check_WholeWord->isChecked());
    QVERIFY(!Ui(Form).Check_CaseSensitive->isChecked());
    QVERIFY(!Ui(Form).Check_FileSize->isChecked());
    QVERIFY(!Ui(Form).Edit_FileSize->isEnabled());
  }

  void documentsBoxIsOnByDefaultAndRemembered() {
    TWindowServices Services = WindowTestEnv::Services();
    // Supplying document sources is what enables the Documents box. The last block, built without
    // them, finds the box disabled.
    Services.DocumentSources = zelk::test::DoubleDocumentSources();
    {
      TForm_SearchMain Form(Services);
      QCheckBox* Box = DocumentsBox(Form);
      QVERIFY(Box);
      QVERIFY(Box->isEnabled());
      QVERIFY(Box->isChecked());
      QVERIFY(Form.findChild<QWidget*>(QStringLiteral("Panel_Options"))->isAncestorOf(Box));
      // Unticking the box is stored as Options/Documents 0 when the form is destroyed.
      Box->click();
    }
    QCOMPARE(Read("Options", "Documents"), QStringLiteral("0"));
    {
      TForm_SearchMain Form(Services);
      QVERIFY(!DocumentsBox(Form)->isChecked());
      DocumentsBox(Form)->click();
    }
    QCOMPARE(Read("Options", "Documents"), QStringLiteral("1"));
    {
      // Without document sources (no extractor) the box is off and cannot
      // be ticked; the remembered state is kept for a program that has one.
      TForm_SearchMain Form(WindowTestEnv::Services());
      QVERIFY(!DocumentsBox(Form)->isEnabled());
      QVERIFY(!DocumentsBox(Form)->isChecked());
    }
    // A form without sources shows the box disabled and unticked, but destroying it does not
    // overwrite the stored 1.
    QCOMPARE(Read("Options", "Documents"), QStringLiteral("1"));
  }

  // Each row damages exactly one Layout key: non-numeric text, a negative width, a column index
  // out of range, too few widths, a zero width, or a bad sort column.
  void corruptLayoutValuesFallBackToTheDefault_data() {
    QTest::addColumn<QString>("Key");
    QTest::addColumn<QString>("Value");
    QTest::newRow("left width, text") << QStringLiteral("LeftWidth") << QStringLiteral("wide");
    QTest::newRow("left width, negative") << QStringLiteral("LeftWidth") << QStringLiteral("-40");
    QTest::newRow("columns, text") << QStringLiteral("VisibleColumns") << QStringLiteral("1,x,8");
    QTest::newRow("columns, out of range") << QStringLiteral("VisibleColumns") << QStringLiteral("1,99");
    QTest::newRow("widths, too few") << QStringLiteral("ColumnWidths") << QStringLiteral("100,100");
    QTest::newRow("widths, zero") << QStringLiteral("ColumnWidths") << QStringLiteral("0,1,1,1,1,1,1,1,1");
    QTest::newRow("sort column, out of range") << QStringLiteral("SortColumn") << QStringLiteral("42");
    QTest::newRow("sort column, text") << QStringLiteral("SortColumn") << QStringLiteral("name");
  }

  // A single bad key must not disturb the rest. The left pane keeps a positive width, the four
  // default columns show, the Size column is 90 wide, and no column is sorted (-1). Options/Size
  // "yes" is not read as ticked.
  void corruptLayoutValuesFallBackToTheDefault() {
    QFETCH(QString, Key);
    QFETCH(QString, Value);
    General()->WriteString(QStringLiteral("Layout"), Key, Value);
    General()->WriteString(QStringLiteral("Options"), QStringLiteral("Size"), QStringLiteral("yes"));
    TForm_SearchMain Form(WindowTestEnv::Services());
    QCOMPARE(Ui(Form).Splitter1->sizes().value(0) > 0, true);
    for (int Column : {rcSize, rcType, rcModified, rcLocation}) QVERIFY(Ui(Form).List_Files->IsColumnVisible(Column));
    for (int Column : {rcCreated, rcAccessed, rcAttributes, rcExtension})
      QVERIFY(!Ui(Form).List_Files->IsColumnVisible(Column));
    QCOMPARE(Ui(Form).List_Files->DetailsView()->horizontalHeader()->sectionSize(rcSize), 90);
    QCOMPARE(Ui(Form).List_Files->SortColumn(), -1);
    QVERIFY(!Ui(Form).Check_FileSize->isChecked());
  }

  // Stored list type against expected view style. 4 is kept. 9 and -1 fall back to 3. 0x104 shows
  // 4, as its row name says, by its low byte.
  void listTypeAndGridLines_data() {
    QTest::addColumn<int>("Stored");
    QTest::addColumn<int>("Shown");
    QTest::newRow("thumbnails") << 4 << 4;
    QTest::newRow("9 is ignored") << 9 << 3;
    QTest::newRow("low byte 4") << 0x104 << 4;
    QTest::newRow("negative") << -1 << 3;
  }

  void listTypeAndGridLines() {
    QFETCH(int, Stored);
    General()->WriteInteger(SettingsKeys::ListType, Stored);
    General()->WriteBool(SettingsKeys::GridLines, true);
    {
      TForm_SearchMain Form(WindowTestEnv::Services());
      // Whatever style is restored, the Detail menu mark stays as laid out, and stored grid lines
      // show as on.
      QTEST(Ui(Form).List_Files->ViewStyle(), "Shown");
      QVERIFY(Ui(Form).MenuItem_Detail->isChecked());
      QVERIFY(Ui(Form).List_Files->GridLines());
      // Turning grid lines off is not saved: after destruction the key still reads 1.
      Ui(Form).List_Files->SetGridLines(false);
    }
    QCOMPARE(Read("Explorer", "GridLines"), QStringLiteral("1"));  // only ever read
  }

  // A stored position of 9000, -7000 lies off the screen. The form must bring itself back so that
  // it at least overlaps the primary screen's available area.
  void boundsOffEveryScreenComeBack() {
    General()->WriteInteger(SettingsKeys::WindowLeft, 9000);
    General()->WriteInteger(SettingsKeys::WindowTop, -7000);
    TForm_SearchMain Form(WindowTestEnv::Services());
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(Screen.intersects(QRect(Form.pos(), Form.size())), "window not on the screen");
  }

  // A startup folder with a space and non-ASCII letters must reach the paths field unchanged.
  // Creating the form must not start a search.
  void startupFolderFillsThePaths() {
    TWindowServices Services = WindowTestEnv::Services();
    Services.StartupFolder = QStringLiteral("/tmp/带 空格/");
    TForm_SearchMain Form(Services);
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), QStringLiteral("/tmp/带 空格/"));
    QVERIFY(!Form.FindFile()->Searching());
  }

  void historyThroughTheWindow() {
    // A section holding one text in two letter cases and once more exactly.
    General()->WriteString(QStringLiteral("Masks"), QStringLiteral("Masks1"), QStringLiteral("Report"));
    General()->WriteString(QStringLiteral("Masks"), QStringLiteral("Masks2"), QStringLiteral("report"));
    // The empty Masks3 is dropped on load, while case variants and the exact repeat of "Report"
    // stay, giving four items in key order.
    General()->WriteString(QStringLiteral("Masks"), QStringLiteral("Masks3"), QString());
    General()->WriteString(QStringLiteral("Masks"), QStringLiteral("Masks4"), QStringLiteral("old"));
    General()->WriteString(QStringLiteral("Masks"), QStringLiteral("Masks5"), QStringLiteral("Report"));
    TForm_SearchMain Form(WindowTestEnv::Services());
    QCOMPARE(Items(Ui(Form).Edit_Mask), QStringList({"Report", "report", "old", "Report"}));
    QVERIFY(Ui(Form).Edit_Mask->currentText().isEmpty());  // the history does not fill the field

    Ui(Form).Edit_Mask->setEditText(QStringLiteral("new"));
    // AddHistory puts the typed text first in the combo and rewrites the section from Masks1 down,
    // so each earlier entry moves down one key.
    Ui(Form).AddHistory(QString::fromLatin1(SettingsKeys::MasksHistory), Ui(Form).Edit_Mask);
    QCOMPARE(Items(Ui(Form).Edit_Mask), QStringList({"new", "Report", "report", "old", "Report"}));
    QCOMPARE(Ui(Form).Edit_Mask->currentText(), QStringLiteral("new"));
    QCOMPARE(Read("Masks", "Masks1"), QStringLiteral("new"));
    QCOMPARE(Read("Masks", "Masks2"), QStringLiteral("Report"));
    QCOMPARE(Read("Masks", "Masks3"), QStringLiteral("report"));
    QCOMPARE(Read("Masks", "Masks4"), QStringLiteral("old"));
    QCOMPARE(Read("Masks", "Masks5"), QStringLiteral("Report"));  // keys beyond the count stay

    // Another letter case is another entry, kept as typed.
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("OLD"));
    // "OLD" differs from "old" only in case and is still added as a new entry. The shift pushes
    // "old" down to Masks5.
    Ui(Form).AddHistory(QString::fromLatin1(SettingsKeys::MasksHistory), Ui(Form).Edit_Mask);
    QCOMPARE(Items(Ui(Form).Edit_Mask), QStringList({"OLD", "new", "Report", "report", "old", "Report"}));
    QCOMPARE(Read("Masks", "Masks1"), QStringLiteral("OLD"));
    QCOMPARE(Read("Masks", "Masks5"), QStringLiteral("old"));
    // A reused entry moves to the top of the list and of the section.
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("report"));
    // An exact match is moved rather than added. "report" leaves its fourth place, both "Report"
    // entries stay, and the item count remains six.
    Ui(Form).AddHistory(QString::fromLatin1(SettingsKeys::MasksHistory), Ui(Form).Edit_Mask);
    QCOMPARE(Items(Ui(Form).Edit_Mask), QStringList({"report", "OLD", "new", "Report", "old", "Report"}));
    QCOMPARE(Ui(Form).Edit_Mask->currentText(), QStringLiteral("report"));
    QCOMPARE(Read("Masks", "Masks1"), QStringLiteral("report"));
    QCOMPARE(Read("Masks", "Masks2"), QStringLiteral("OLD"));
    QCOMPARE(Read("Masks", "Masks5"), QStringLiteral("old"));

    // Ten distinct texts keep nine, the latest first.
    for (int I = 1; I <= 10; ++I) {
      Ui(Form).Edit_Mask->setEditText(QStringLiteral("mask%1").arg(I));
      Ui(Form).AddHistory(QString::fromLatin1(SettingsKeys::MasksHistory), Ui(Form).Edit_Mask);
    }
    QCOMPARE(Read("Masks", "Masks1"), QStringLiteral("mask10"));
    QCOMPARE(Read("Masks", "Masks9"), QStringLiteral("mask2"));
    QCOMPARE(Ui(Form).Edit_Mask->itemText(0), QStringLiteral("mask10"));
    QCOMPARE(Ui(Form).Edit_Mask->count(), 16);  // the drop-down list is not limited during a run

    // A new form loads the trimmed section, so its combo holds the nine stored entries with the
    // newest first.
    TForm_SearchMain Next(WindowTestEnv::Services());
    QCOMPARE(Ui(Next).Edit_Mask->count(), 9);
    QCOMPARE(Ui(Next).Edit_Mask->itemText(0), QStringLiteral("mask10"));
  }

  // With no ad server configured, after a short wait the link still shows its built-in welcome
  // caption and default target.
  void adLinkWithoutAdServerKeepsItsWelcome() {
    TForm_SearchMain Form(WindowTestEnv::Services());
    Form.show();
    QTest::qWait(100);
    QCOMPARE(Ui(Form).Link_Ad->Caption(), QStringLiteral("欢迎访问Zelk工作室"));
    QCOMPARE(Ui(Form).Link_Ad->LinkUrl(), QStringLiteral("https://zelkstudio.example/"));
  }

  void adLinkShowsTheAdsOfTheAdServer() {
    // Local server on the loopback address. For every request it records the request line, answers
    // once with an HTTP/1.0 reply carrying an ad list of two entries, then disconnects.
    QTcpServer Server;
    QVERIFY(Server.listen(QHostAddress::LocalHost));
    QStringList Requests;
    connect(&Server, &QTcpServer::newConnection, &Server, [&] {
      QTcpSocket* Client = Server.nextPendingConnection();
      connect(Client, &QTcpSocket::readyRead, Client, [Client, &Requests] {
        const QByteArray Request = Client->readAll();
        // Only the request line is kept, everything up to the first carriage return, so the check
        // below can look at the method and path.
        Requests << QString::fromLatin1(Request.left(Request.indexOf('\r')));
        const QByteArray Body = QStringLiteral(
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><adinfo interval=\"60000\">"
                                    "<ad title=\"第一条广告\" link=\"http://127.0.0.1/one\" hint=\"a#13b\"/>"
                                    "<ad title=\"second\" link=\"http://127.0.0.1/two\"/></adinfo>")
                                    .toUtf8();
        Client->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                      QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
        Client->disconnectFromHost();
      });
    });
    // The ad address points at the local server's port. The form fetches it once and shows the
    // first ad's title and link.
    General()->WriteString(SettingsKeys::AdUrl,
                           QStringLiteral("http://127.0.0.1:%1/ads/rscad_full.asp").arg(Server.serverPort()));
    TForm_SearchMain Form(WindowTestEnv::Services());
    Form.show();
    QTRY_COMPARE(Ui(Form).Link_Ad->Caption(), QStringLiteral("第一条广告"));
    QCOMPARE(Ui(Form).Link_Ad->LinkUrl(), QStringLiteral("http://127.0.0.1/one"));
    QCOMPARE(Requests.size(), 1);
    QVERIFY(Requests.first().startsWith(QStringLiteral("GET /ads/rscad_full.asp")));
  }

  void sigtermClosesTheWindow() {
    TForm_SearchMain Form(WindowTestEnv::Services());
    // Installed must report that the signal handling is in place before the signals are raised.
    TSignalCloser Closer(&Form);
    QVERIFY(Closer.Installed());
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // SIGTERM and then SIGINT must each hide the window; the form is shown again between the two.
    std::raise(SIGTERM);
    QTRY_VERIFY(!Form.isVisible());
    Form.show();
    std::raise(SIGINT);
    QTRY_VERIFY(!Form.isVisible());

    // With the About box open, both go.
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    bool ModalSeen = false;
    // The About box runs modally, so it is opened from a zero-delay timer. The 200 ms timer then
    // fires inside the modal loop, records that a modal widget is up, and raises SIGTERM; the
    // window and the modal box must both close.
    QTimer::singleShot(0, &Form, [&Form] { Ui(Form).MenuItem_About->trigger(); });
    QTimer::singleShot(200, &Form, [&ModalSeen] {
      ModalSeen = QApplication::activeModalWidget() != nullptr;
      std::raise(SIGTERM);
    });
    QTRY_VERIFY(!Form.isVisible());
    QVERIFY(ModalSeen);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
  }
};

ZELK_WINDOW_TEST_MAIN(WindowSettingsTest)
#include "WindowSettingsTest.moc"
