// What the window does with what a user types, drops and reads: Qt's own
// texts in Chinese, the size and date fields, file URLs and dropped folders in
// the folder field, the Tab order of the option groups, the attribute boxes'
// hints, and a default size that fits the screen.

#include "WindowTestAccess.h"
#include "WindowTestEnv.h"

#include "main_window/FolderFieldInput.h"
#include "main_window/QtTranslations.h"
#include "main_window/ScreenFit.h"
#include "main_window/StatusProgress.h"
#include "main_window/ZelkSearchMain.h"
#include "resultdata/ZelkNativePath.h"

#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

// init resets the settings and builds a fresh, shown window for every test, and cleanup destroys
// it, so no test sees another's state.
class WindowInputTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm_SearchMain> Form;

  // The tests wait until the window is active, because the focus and key tests need it.
  void ShowForm() {
    Form = std::make_unique<TForm_SearchMain>(WindowTestEnv::Services());
    Form->show();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
  }

  // Texts are collected from every button under the dialog, so its button boxes are included.
  static QStringList ButtonTexts(const QWidget* Dialog) {
    QStringList Texts;
    for (const QAbstractButton* Button : Dialog->findChildren<QAbstractButton*>()) Texts.append(Button->text());
    return Texts;
  }

private slots:
  void init() {
    // Settings are reset before the form is built, so the form starts from defaults.
    WindowTestEnv::ResetSettings();
    ShowForm();
  }

  void cleanup() { Form.reset(); }

  // --- Qt's own texts ---------------------------------------------------------

  void standardButtonsReadChinese() {
    // An empty program folder still yields at least one translation folder.
    QVERIFY(!QtTranslationFolders(QString()).isEmpty());
    QVERIFY(InstallQtChineseTranslations(*qApp));
    QMessageBox Box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // '&' is removed, so an accelerator mark does not affect the comparison.
    QCOMPARE(Box.button(QMessageBox::Ok)->text().remove(u'&'), QStringLiteral("确定"));
    QVERIFY(Box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    QFileDialog Dialog(nullptr, QStringLiteral("选择"));
    // A non-native dialog is used, so its buttons are Qt widgets that findChildren can see.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList Texts = ButtonTexts(&Dialog);
    QVERIFY2(Texts.join(u' ').contains(QStringLiteral("取消")), qPrintable(Texts.join(u' ')));
    QVERIFY2(!Texts.join(u' ').contains(QStringLiteral("Cancel")), qPrintable(Texts.join(u' ')));
    // The type column's word for a folder, which Qt's catalog lacks.
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
             QStringLiteral("文件夹"));
  }

  void translationsAreAlsoFoundBesideTheProgram() {
    QTemporaryDir Program;
    QVERIFY(QDir(Program.path()).mkpath(QStringLiteral("translations")));
    const QStringList Folders = QtTranslationFolders(Program.path());
    // The translations folder beside the program is listed in cleaned form.
    QVERIFY(Folders.contains(QDir::cleanPath(Program.path() + QStringLiteral("/translations"))));
    QVERIFY(!Folders.contains(QDir::cleanPath(Program.path() + QStringLiteral("/../share/qt6/translations"))));
  }

  // --- The size field ---------------------------------------------------------

  void sizeFieldKeepsWhatIsTypedAndSaysWhenItIsNoSize_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<bool>("Valid");
    QTest::newRow("whole number") << QStringLiteral("15") << true;
    QTest::newRow("fraction") << QStringLiteral("1.5") << false;
    QTest::newRow("negative") << QStringLiteral("-5") << false;
    QTest::newRow("twenty digits") << QStringLiteral("12345678901234567890") << false;
    QTest::newRow("letters") << QStringLiteral("12a3") << false;
  }

  void sizeFieldKeepsWhatIsTypedAndSaysWhenItIsNoSize() {
    QFETCH(QString, Typed);
    QFETCH(bool, Valid);
    // The panel is opened and the size group ticked, so the field can take keys.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_FileSize->click();
    QLineEdit* Field = Ui(Form).Edit_FileSize;
    // Everything is selected, so the typed text replaces the field's previous content.
    Field->selectAll();
    QTest::keyClicks(Field, Typed);
    QCOMPARE(Field->text(), Typed);  // nothing dropped or changed behind the user's back
    // Marked while typing, before any search.
    QCOMPARE(Field->styleSheet().isEmpty(), Valid);
    // A valid size leaves the style sheet empty and the tooltip without the invalid-size text; an
    // invalid size sets both.
    QCOMPARE(Field->toolTip().contains(QStringLiteral("文件大小无效")), !Valid);
    // The folder does not exist, so a valid size leads to a search that ends quickly.
    Ui(Form).Edit_Paths->setEditText(QDir::tempPath() + QStringLiteral("/zelk-no-such-folder"));
    Ui(Form).Btn_StartSearch->click();
    // Status panel 0 names the invalid size only when the size is invalid.
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0).contains(QStringLiteral("文件大小无效")), !Valid);
    // The Start button comes back both when a search was refused and when one has ended.
    QTRY_VERIFY(Ui(Form).Btn_StartSearch->isEnabled());
  }

  // --- The date fields --------------------------------------------------------

  void datesStartOnToday() {
    QCOMPARE(Ui(Form).DateTime_Begin->date(), QDate::currentDate());
    QCOMPARE(Ui(Form).DateTime_End->date(), QDate::currentDate());
  }

  void aDateIsTakenAsTyped_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QDate>("Expected");
    // ISO dates, bare digits and slashes all give the same kind of date.
    QTest::newRow("ISO") << QStringLiteral("2023-12-31") << QDate(2023, 12, 31);
    QTest::newRow("ISO, early month") << QStringLiteral("2021-02-03") << QDate(2021, 2, 3);
    QTest::newRow("digits only") << QStringLiteral("20231231") << QDate(2023, 12, 31);
    QTest::newRow("slashes") << QStringLiteral("2022/11/30") << QDate(2022, 11, 30);
  }

  void aDateIsTakenAsTyped() {
    QFETCH(QString, Typed);
    QFETCH(QDate, Expected);
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_Time->click();
    QDateTimeEdit* Picker = Ui(Form).DateTime_Begin;
    Picker->setFocus();
    QTRY_VERIFY(Picker->hasFocus());
    // A click into the middle of the year, as a user does before typing.
    QLineEdit* Text = Picker->findChild<QLineEdit*>();
    QVERIFY(Text);
    // The x position is the width of "20" plus 3 pixels, which puts the cursor inside the year, as
    // the next check confirms.
    QTest::mouseClick(Text, Qt::LeftButton, {},
                      QPoint(Text->fontMetrics().horizontalAdvance(QStringLiteral("20")) + 3, Text->height() / 2));
    QVERIFY(Text->cursorPosition() > 0 && Text->cursorPosition() < 4);
    // The whole typed date is taken even though the cursor was inside the year.
    QTest::keyClicks(Picker, Typed);
    QCOMPARE(Picker->date(), Expected);
  }

  // --- The folder field -------------------------------------------------------

  void fileUrlsInTheFolderFieldAreFolders_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Location");
    QTest::newRow("plain path") << QStringLiteral("/srv/data") << QStringLiteral("/srv/data");
    QTest::newRow("file URL") << QStringLiteral("file:///srv/data") << QStringLiteral("/srv/data");
    QTest::newRow("percent-encoded") << QStringLiteral("file:///tmp/a%20b/%E7%94%B2") << QStringLiteral("/tmp/a b/甲");
    QTest::newRow("localhost") << QStringLiteral("file://localhost/srv") << QStringLiteral("/srv");
    // The entries are split at ';', and the "2>" level mark is kept. %3B decodes to ';' inside a
    // path, and the space after a ';' stays.
    QTest::newRow("several, with a level mark")
        << QStringLiteral("/a;2>file:///b%3Bc; file:///d") << QStringLiteral("/a;2>/b;c; /d");
    // File URLs with another host are left untouched, as are other schemes.
    QTest::newRow("other host stays") << QStringLiteral("file://server/share") << QStringLiteral("file://server/share");
    QTest::newRow("http stays") << QStringLiteral("http://example.test/x") << QStringLiteral("http://example.test/x");
    // The percent-decoded bytes give the same QString that ZelkDecodePath makes from the raw
    // bytes.
    QTest::newRow("name that is not text") << QStringLiteral("file:///tmp/caf%E9") << ZelkDecodePath("/tmp/caf\xe9");
  }

  void fileUrlsInTheFolderFieldAreFolders() {
    QFETCH(QString, Typed);
    QFETCH(QString, Location);
    // The helper and the window's ReadSearchFields must agree.
    QCOMPARE(LocalFolderEntries(Typed), Location);
    Ui(Form).Edit_Paths->setEditText(Typed);
    QCOMPARE(Form->ReadSearchFields().Location, Location);
  }

  void aDroppedFolderIsAppended() {
    QTemporaryDir Tree;
    // The folder name contains a Chinese character and a space.
    const QString Folder = Tree.path() + QStringLiteral("/甲 folder");
    QVERIFY(QDir().mkpath(Folder));
    QFile File(Tree.path() + QStringLiteral("/file.txt"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    QLineEdit* Edit = Ui(Form).Edit_Paths->lineEdit();
    Ui(Form).Edit_Paths->setEditText(QStringLiteral("/usr"));

    QMimeData Data;  // what a file manager or the results list drags
    // The drop carries a folder, a file and a web URL.
    Data.setUrls({QUrl::fromLocalFile(Folder), QUrl::fromLocalFile(File.fileName()),
                  QUrl(QStringLiteral("https://example.test/x"))});
    const QPoint Where = Edit->rect().center();
    QDragEnterEvent Enter(Where, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &Data, Qt::LeftButton,
                          Qt::NoModifier);
    // The drag enter must be accepted, or no drop would follow.
    QApplication::sendEvent(Edit, &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent Drop(Where, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Drop);
    // The web URL adds nothing. The folder entries are appended after the existing "/usr" with
    // ';'.
    QVERIFY(Drop.isAccepted());
    // The folder as itself, the file as the folder it lies in.
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), QStringLiteral("/usr;") + Folder + u';' + Tree.path());

    QMimeData Text;  // a plain text drag stays the line edit's
    Text.setText(QStringLiteral("abc"));
    QDragEnterEvent TextEnter(Where, Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &TextEnter);
    // Text with no URLs yields no folders.
    QCOMPARE(DroppedFolders(&Text), QStringList());
  }

  // --- Details a user sees ----------------------------------------------------

  void tabGoesThroughTheOptionsRightAfterTheirTitle() {
    // Both panels are opened and all four group headers ticked, so every control in the expected
    // list is enabled and can take Tab focus.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance})
      Header->click();
    QWidget* Start = Ui(Form).Btn_StopSearch;
    Ui(Form).Btn_StopSearch->setEnabled(true);  // a Tab stop while a search runs
    // Focus is set with TabFocusReason, so the walk starts as if it had been reached by Tab.
    Start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(Start->hasFocus());
    const QList<QWidget*> Expected{
        Ui(Form).Panel_Options,      Ui(Form).Check_FileSize,    Ui(Form).Combox_SizeType,
        Ui(Form).Edit_FileSize,      Ui(Form).Check_Time,        Ui(Form).Combox_TimeType,
        Ui(Form).DateTime_Begin,     Ui(Form).DateTime_End,      Ui(Form).Check_Properties,
        Ui(Form).Check_Prop_Archive, Ui(Form).Check_Prop_Hidden, Ui(Form).Check_Prop_System,
        Ui(Form).Check_Prop_Temp,    Ui(Form).Check_Advance,     Ui(Form).Check_CaseSensitive,
        Ui(Form).Check_WholeWord,    Ui(Form).Panel_Settings,    Ui(Form).Check_AccurateMatch};
    // Inner widgets of combo boxes and date edits have no object name, so the nearest named
    // ancestor is reported.
    const auto FocusedName = [] {
      QWidget* Focused = QApplication::focusWidget();
      while (Focused && Focused->objectName().isEmpty()) Focused = Focused->parentWidget();
      return Focused ? Focused->objectName() : QStringLiteral("(none)");
    };
    QStringList Visited;
    QStringList Wanted;
    for (QWidget* Want : Expected) {
      // A date field takes Tab for its year, month and day first.
      const QString Was = FocusedName();
      // There are at most four presses per step, so focus that never moves produces a mismatch
      // instead of an endless loop.
      for (int Press = 0; Press < 4 && FocusedName() == Was; ++Press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Visited.append(FocusedName());
      Wanted.append(Want->objectName());
    }
    // The whole lists are compared, so a failure shows the full path Tab took.
    QCOMPARE(Visited, Wanted);
  }

  void attributeBoxesSayWhatTheyMeanHere() {
    QVERIFY(Ui(Form).Check_Prop_System->toolTip().contains(QStringLiteral("proc")));
    QVERIFY(Ui(Form).Check_Prop_Temp->toolTip().contains(QStringLiteral("tmpfs")));
    QVERIFY(Ui(Form).Check_Prop_Hidden->toolTip().contains(QStringLiteral("\".\"")));
    QVERIFY(Ui(Form).Check_Prop_Archive->toolTip().contains(QStringLiteral("普通文件")));
    // Each attribute box's tooltip states the grey meaning.
    for (QCheckBox* Box : {Ui(Form).Check_Prop_Archive, Ui(Form).Check_Prop_Hidden, Ui(Form).Check_Prop_System,
                           Ui(Form).Check_Prop_Temp})
      QVERIFY(Box->toolTip().contains(QStringLiteral("灰色: 不限")));
  }

  void defaultWindowFitsTheScreen_data() {
    QTest::addColumn<QRect>("Available");
    QTest::addColumn<QRect>("Expected");
    // The 1180 × 560 window is centred in the available area. For 1280 × 770 that gives x = (1280
    // − 1180) / 2 = 50 and y = (770 − 560) / 2 = 105. When the area is narrower, 20 pixels are
    // kept on each side, so 1024 gives a width of 984 at x = 20.
    QTest::newRow("1280x800 with a panel") << QRect(0, 0, 1280, 770) << QRect(50, 105, 1180, 560);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(370, 260, 1180, 560);
    QTest::newRow("1024x600") << QRect(0, 0, 1024, 600) << QRect(20, 20, 984, 560);
    // The offset of the second screen is added, so x = 1920 + 50 = 1970.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 800) << QRect(1970, 120, 1180, 560);
    // With no screen, the window keeps its full size at the origin.
    QTest::newRow("no screen") << QRect() << QRect(0, 0, 1180, 560);
  }

  void defaultWindowFitsTheScreen() {
    QFETCH(QRect, Available);
    QFETCH(QRect, Expected);
    const QRect Bounds = DefaultWindowBounds(QSize(1180, 560), Available);
    QCOMPARE(Bounds, Expected);
    // Containment is checked only when there is a screen.
    if (!Available.isEmpty()) QVERIFY(Available.contains(Bounds));
  }
};

ZELK_WINDOW_TEST_MAIN(WindowInputTest)
#include "WindowInputTest.moc"
