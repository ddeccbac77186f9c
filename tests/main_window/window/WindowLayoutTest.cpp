// The window's layout: the panels after the first show, folding the option
// groups, widening the column, the size field, the menus.

#include "WindowTestAccess.h"
#include "WindowTestEnv.h"

#include "main_window/ClickableImage.h"
#include "main_window/StatusProgress.h"
#include "main_window/UpDownControl.h"
#include "main_window/SaveSearchCommands.h"
#include "main_window/ZelkSearchMain.h"
#include "main_window/results/ZelkExplorerListView.h"

#include "controls/TntPanel.h"
#include "controls/ZelkLinkLabel.h"
#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

#include <cmath>

class WindowLayoutTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm_SearchMain> Form;

  void ShowForm() {
    Form = std::make_unique<TForm_SearchMain>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }

  QList<QWidget*> OptionPanels() const {
    return {Ui(Form).Panel_Size, Ui(Form).Panel_Time, Ui(Form).Panel_Properties, Ui(Form).Panel_Advance};
  }

  // Opens both lower panels and every option group, so that the left column
  // is taller than the window and scrolls.
  void OpenEveryOptionUntilTheColumnScrolls() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance})
      Header->click();
    QTRY_VERIFY(Ui(Form).Scroll_Left->verticalScrollBar()->isVisible());
  }

private slots:
  void init() {
    WindowTestEnv::ResetSettings();
    ShowForm();
  }

  void cleanup() { Form.reset(); }

  void firstShow() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("ZelkZarvo文件搜索 V2.32"));
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("欢迎使用ZelkZarvo文件搜索 V2.32"));
    QCOMPARE(Ui(Form).Panel_Folders->PanelStatus(), dtOpened);
    QCOMPARE(Ui(Form).Panel_Folders->height(), 245);
    QCOMPARE(Ui(Form).Panel_Options->PanelStatus(), dtClosed);
    QCOMPARE(Ui(Form).Panel_Options->height(), 21);
    QCOMPARE(Ui(Form).Panel_Settings->PanelStatus(), dtClosed);
    QCOMPARE(Ui(Form).Panel_Settings->height(), 21);
    QVERIFY(!Ui(Form).Panel_Folders->AnimateEffect());
    QCOMPARE(Form->focusWidget(), static_cast<QWidget*>(Ui(Form).Edit_Mask));
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    QVERIFY(!Ui(Form).Btn_StopSearch->isEnabled());
    QVERIFY(!Ui(Form).Timer1->isActive());
    QCOMPARE(Ui(Form).Timer1->interval(), 1000);
    // The panels stack from the top of the column: folders, spacer, options...
    QCOMPARE(Ui(Form).Panel_Folders->y(), 0);
    QCOMPARE(Ui(Form).Panel_Options->y(), 245 + 8);
    QCOMPARE(Ui(Form).Panel_Settings->y(), 245 + 8 + 21 + 8);
    QCOMPARE(Ui(Form).Panel_Ads->y(), 245 + 8 + 21 + 8 + 21 + 8);
    // The option groups: gathered in Tab order, folded, controls disabled.
    QCOMPARE(Ui(Form).Panel_Size->parentWidget(), static_cast<QWidget*>(Ui(Form).Panel_OptionsContainer));
    int Top = 0;
    for (QWidget* Panel : OptionPanels()) {
      QCOMPARE(Panel->y(), Top);
      QCOMPARE(Panel->height(), 27);
      Top += 27;
    }
    QVERIFY(!Ui(Form).Check_FileSize->isChecked());
    // The pickers show the laid-out date and keep no time of day: the
    // range covers whole days (a whole number is a date-only bound).
    QCOMPARE(Ui(Form).DateTime_Begin->date(), QDate::currentDate());
    const zelk::TLocalTime Today = ToLocalTime(QDate::currentDate().startOfDay());
    QVERIFY(Today == std::chrono::floor<std::chrono::days>(Today));
    QVERIFY(Form->ReadSearchFields().TimeBegin == Today);
    QVERIFY(Form->ReadSearchFields().TimeEnd == Today);
    QVERIFY(!Ui(Form).Combox_SizeType->isEnabled());
    // The ad link sits over status panel 2 with its welcome text.
    const QRect Panel2 = Ui(Form).Status_Progress->PanelRect(2);
    QCOMPARE(Ui(Form).Link_Ad->parentWidget(), static_cast<QWidget*>(Ui(Form).Status_Progress));
    QCOMPARE(Ui(Form).Link_Ad->x(), Panel2.left() + 2);
    QCOMPARE(Ui(Form).Link_Ad->Caption(), QStringLiteral("欢迎访问Zelk工作室"));
    QCOMPARE(Ui(Form).Link_Ad->LinkUrl(), QStringLiteral("https://zelkstudio.example/"));
    // The up-down control sits 2 pixels right of the size field.
    QCOMPARE(Ui(Form).UpDown_Size->x(), Ui(Form).Edit_FileSize->geometry().right() + 1 + 2);
    QCOMPARE(Ui(Form).UpDown_Size->y(), Ui(Form).Edit_FileSize->y());
    // The pictures are in place.
    QCOMPARE(Ui(Form).Image_HomePage->size(), QSize(180, 80));
    QVERIFY(!Ui(Form).Panel_Folders->TitleImageOpened().isNull());
  }

  void foldingHeights() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    QCOMPARE(Ui(Form).Panel_OptionsContainer->height(), 108);
    QCOMPARE(Ui(Form).Panel_Options->ContentHeight(), 116);
    QCOMPARE(Ui(Form).Panel_Options->height(), 136);

    const struct {
      QCheckBox* Header;
      QWidget* Panel;
      int Unfolded;
    } Groups[] = {{Ui(Form).Check_FileSize, Ui(Form).Panel_Size, 59},
                  {Ui(Form).Check_Time, Ui(Form).Panel_Time, 133},
                  {Ui(Form).Check_Properties, Ui(Form).Panel_Properties, 118},
                  {Ui(Form).Check_Advance, Ui(Form).Panel_Advance, 71}};
    for (const auto& Group : Groups) {
      QTest::mouseClick(Group.Header, Qt::LeftButton, {}, QPoint(5, Group.Header->height() / 2));
      QVERIFY(Group.Header->isChecked());
      QCOMPARE(Group.Panel->height(), Group.Unfolded);
      QCOMPARE(Ui(Form).Panel_OptionsContainer->height(), 108 - 27 + Group.Unfolded);
      QCOMPARE(Ui(Form).Panel_Options->ContentHeight(), 108 - 27 + Group.Unfolded + 8);
      QTest::mouseClick(Group.Header, Qt::LeftButton, {}, QPoint(5, Group.Header->height() / 2));
      QCOMPARE(Group.Panel->height(), 27);
    }

    Ui(Form).Check_Time->click();
    QCOMPARE(Ui(Form).Panel_OptionsContainer->height(), 214);
    QCOMPARE(Ui(Form).Panel_Options->ContentHeight(), 222);
    for (QWidget* Control : QList<QWidget*>{Ui(Form).Combox_TimeType, Ui(Form).DateTime_Begin, Ui(Form).DateTime_End,
                                            Ui(Form).TntLabel5, Ui(Form).TntLabel6})
      QVERIFY(Control->isEnabled());
    // The groups below move down; the settings panel below moves too.
    QCOMPARE(Ui(Form).Panel_Properties->y(), 27 + 133);
    QCOMPARE(Ui(Form).Panel_Settings->y(), 245 + 8 + 20 + 222 + 8);
    Ui(Form).Check_Time->click();
    QCOMPARE(Ui(Form).Panel_Time->height(), 27);
    for (QWidget* Control : QList<QWidget*>{Ui(Form).Combox_TimeType, Ui(Form).DateTime_Begin, Ui(Form).DateTime_End,
                                            Ui(Form).TntLabel5, Ui(Form).TntLabel6})
      QVERIFY(!Control->isEnabled());
    QVERIFY(Ui(Form).Check_Time->isEnabled());
  }

  void wideningKeepsClosedPanelsClosed() {
    Form->resize(1100, Form->height());
    Ui(Form).Splitter1->setSizes({420, 600});
    QTRY_VERIFY(Ui(Form).Panel_Left->width() >= 400);
    QCOMPARE(Ui(Form).Panel_Options->height(), 21);
    QCOMPARE(Ui(Form).Panel_Settings->height(), 21);
    QCOMPARE(Ui(Form).Edit_Mask->width(), Ui(Form).Panel_Folders->width() - 18);
  }

  void wideningTheColumnWidensOnlyTheStretchedControls() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    Ui(Form).Check_FileSize->click();
    Ui(Form).Check_Time->click();
    const QList<QWidget*> Fixed{Ui(Form).Btn_StartSearch,     Ui(Form).Btn_StopSearch, Ui(Form).Combox_SizeType,
                                Ui(Form).Edit_FileSize,       Ui(Form).UpDown_Size,    Ui(Form).Combox_TimeType,
                                Ui(Form).DateTime_Begin,      Ui(Form).DateTime_End,   Ui(Form).Check_Prop_Archive,
                                Ui(Form).Check_CaseSensitive, Ui(Form).Image_HomePage};
    QList<int> FixedWidths;
    for (QWidget* W : Fixed) FixedWidths << W->width();
    const int OldMaskWidth = Ui(Form).Edit_Mask->width();

    Form->resize(1100, Form->height());
    Ui(Form).Splitter1->setSizes({420, 600});
    QTRY_VERIFY(Ui(Form).Panel_Left->width() >= 400);

    const int ColumnWidth = Ui(Form).Panel_Folders->width();
    QVERIFY(Ui(Form).Edit_Mask->width() > OldMaskWidth);
    // The folder field leaves room for 浏览... on its right.
    QCOMPARE(Ui(Form).Edit_Paths->width(), ColumnWidth - 18 - Ui(Form).Btn_Browse->width() - 4);
    QCOMPARE(Ui(Form).Btn_Browse->geometry().right(), ColumnWidth - 18 + Ui(Form).Edit_Paths->x() - 1);
    const QList<QWidget*> Stretched{
        Ui(Form).Edit_Mask,           Ui(Form).Edit_Contains,          Ui(Form).Check_IncludeSubFolders,
        Ui(Form).Check_AccurateMatch, Ui(Form).Check_UseAnimateEffect, Ui(Form).Panel_OptionsContainer};
    for (QWidget* W : Stretched) QCOMPARE(W->width(), ColumnWidth - 18);
    const int ContainerWidth = Ui(Form).Panel_OptionsContainer->width();
    for (QWidget* Panel : OptionPanels()) QCOMPARE(Panel->width(), ContainerWidth);
    QCOMPARE(Ui(Form).Check_FileSize->width(), ContainerWidth - 18);
    QCOMPARE(Ui(Form).Check_Time->width(), ContainerWidth - 18);
    for (int I = 0; I < Fixed.size(); ++I) QCOMPARE(Fixed[I]->width(), FixedWidths[I]);
  }

  void scrollingColumnKeepsItsControlsWidth() {
    const int MaskWidth = Ui(Form).Edit_Mask->width();
    OpenEveryOptionUntilTheColumnScrolls();
    QTRY_COMPARE(Ui(Form).Edit_Mask->width(), MaskWidth);
    QVERIFY(Ui(Form).TntLabel4->geometry().right() < Ui(Form).Panel_Size->width());
  }

  void columnGivesBackTheScrollBarWidth() {
    const int LeftWidth = Ui(Form).Panel_Left->width();
    OpenEveryOptionUntilTheColumnScrolls();
    QTRY_VERIFY(Ui(Form).Panel_Left->width() > LeftWidth);
    // The user lets go of the splitter where it is: it keeps that width.
    Ui(Form).Splitter1->setSizes({Ui(Form).Panel_Left->width(), Ui(Form).Panel_Right->width()});
    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance})
      Header->click();
    Ui(Form).Panel_Options->SetPanelStatus(dtClosed);
    Ui(Form).Panel_Settings->SetPanelStatus(dtClosed);
    QTRY_VERIFY(!Ui(Form).Scroll_Left->verticalScrollBar()->isVisible());
    QTRY_COMPARE(Ui(Form).Panel_Left->width(), LeftWidth);
  }

  void sizeFieldStepsWithinItsRange() {
    // What typing does to the field: WindowInputTest.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_FileSize->click();
    Ui(Form).Edit_FileSize->clear();
    QTest::keyClicks(Ui(Form).Edit_FileSize, QStringLiteral("123"));
    QTest::keyClick(Ui(Form).Edit_FileSize, Qt::Key_Backspace);
    QTest::keyClicks(Ui(Form).Edit_FileSize, QStringLiteral("5"));
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("125"));
    // The up-down control steps within 0 to 32767.
    Ui(Form).UpDown_Size->Step(+1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("126"));
    Ui(Form).Edit_FileSize->setText(QStringLiteral("32767"));
    Ui(Form).UpDown_Size->Step(+1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("32767"));
    Ui(Form).Edit_FileSize->setText(QStringLiteral("0"));
    Ui(Form).UpDown_Size->Step(-1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("0"));
  }

  void attributeBoxesCycleCheckedGrayedUnchecked() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_Properties->click();
    QCOMPARE(Ui(Form).Check_Prop_Hidden->checkState(), Qt::PartiallyChecked);
    QList<Qt::CheckState> States;
    for (int I = 0; I < 3; ++I) {
      QTest::mouseClick(Ui(Form).Check_Prop_Hidden, Qt::LeftButton, {}, QPoint(5, 8));
      States << Ui(Form).Check_Prop_Hidden->checkState();
    }
    QCOMPARE(States, QList<Qt::CheckState>({Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}));
  }

  void viewMenu() {
    QCOMPARE(Ui(Form).MenuItem_Detail->isChecked(), true);
    const QList<QPair<QAction*, int>> Items{{Ui(Form).MenuItem_Thumbnail, 4}, {Ui(Form).MenuItem_Title, 5},
                                            {Ui(Form).MenuItem_Icon, 0},      {Ui(Form).MenuItem_SmallIcon, 1},
                                            {Ui(Form).MenuItem_List, 2},      {Ui(Form).MenuItem_Detail, 3}};
    for (const auto& [Item, Style] : Items) {
      Item->trigger();
      QCOMPARE(Ui(Form).List_Files->ViewStyle(), Style);
      QVERIFY(Item->isChecked());
      for (const auto& [Other, OtherStyle] : Items)
        if (Other != Item) QVERIFY(!Other->isChecked());
    }
    QCOMPARE(Ui(Form).MenuItem_View->title(), QStringLiteral("查看(&V)"));
    QCOMPARE(Ui(Form).TntPopupMenu1->actions().size(), 6);  // view, N1, arrange, refresh, N5, save
  }

  void arrangeMenu() {
    QVERIFY(Ui(Form).MenuItem_ByName->isChecked());
    Ui(Form).MenuItem_BySize->trigger();
    QCOMPARE(Ui(Form).List_Files->SortColumn(), int(rcSize));
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcSize), sdDescending);
    Ui(Form).MenuItem_BySize->trigger();
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcSize), sdAscending);
    Ui(Form).MenuItem_ByFolder->trigger();
    QVERIFY(Ui(Form).MenuItem_ByFolder->isChecked());
    QVERIFY(!Ui(Form).MenuItem_BySize->isChecked());
    QCOMPARE(Ui(Form).List_Files->SortColumn(), int(rcLocation));
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcLocation), sdDescending);
    QCOMPARE(Ui(Form).MenuItem_ByFolder->data().toInt(), 40);
  }

  void mainMenuItems() {
    QCOMPARE(Ui(Form).MenuItem_NewSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(Ui(Form).MenuItem_SaveSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(Ui(Form).MenuItem_File->title(), QStringLiteral("文件(&F)"));
    QCOMPARE(Ui(Form).MenuItem_Help->title(), QStringLiteral("帮助(&H)"));
    QCOMPARE(Ui(Form).MenuItem_File->actions().size(), 5);  // with 打开搜索(&O)...
    QCOMPARE(Ui(Form).MenuItem_Help->actions().size(), 3);
    WindowTestEnv::OpenedUrls().clear();
    Ui(Form).MenuItem_HomePage->trigger();
    QTest::mouseClick(Ui(Form).Image_HomePage, Qt::LeftButton);
    QCOMPARE(WindowTestEnv::OpenedUrls(), QStringList({QStringLiteral("https://zelkstudio.example/"),
                                                       QStringLiteral("https://zelkstudio.example/")}));
  }

  void ctrlSOpensTheSaveDialogAndNothingElse() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("abc"));
    int Asked = 0;
    TSaveSearchDialogs Dialogs;
    Dialogs.SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
      ++Asked;
      return QString();  // cancelled
    };
    Ui(Form).SaveSearchCommands->SetDialogs(std::move(Dialogs));
    const QString Panel0 = Ui(Form).Status_Progress->PanelText(0);
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(Asked, 1);
    QCOMPARE(Ui(Form).Edit_Mask->currentText(), QStringLiteral("abc"));
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), Panel0);
    QVERIFY(!Form->FindFile()->Searching());
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QWidgetList TopLevels = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(TopLevels.begin(), TopLevels.end(), [](QWidget* W) { return W->isVisible(); }), 1);
  }

  void settingsBoxesSwitchTheFileManagerVerbs() {
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    QVERIFY(!Ui(Form).Check_EmbedExplorer->isChecked());
    QVERIFY(!ExplorerMenuRegistered());
    QTest::mouseClick(Ui(Form).Check_EmbedExplorer, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(ExplorerMenuRegistered());
    QTest::mouseClick(Ui(Form).Check_AddLocateItem, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(LocateItemRegistered());
    // A new window shows them checked.
    Form.reset();
    ShowForm();
    QVERIFY(Ui(Form).Check_EmbedExplorer->isChecked());
    QVERIFY(Ui(Form).Check_AddLocateItem->isChecked());
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    QTest::mouseClick(Ui(Form).Check_EmbedExplorer, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(Ui(Form).Check_AddLocateItem, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!ExplorerMenuRegistered());
    QVERIFY(!LocateItemRegistered());
  }

  void animationBoxSwitchesThePanels() {
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    QTest::mouseClick(Ui(Form).Check_UseAnimateEffect, Qt::LeftButton, {}, QPoint(5, 8));
    for (TZelkWinPanel* Panel : {Ui(Form).Panel_Folders, Ui(Form).Panel_Options, Ui(Form).Panel_Settings})
      QVERIFY(Panel->AnimateEffect());
    // An animated fold moves the panels below it along, step by step.
    Ui(Form).Panel_Folders->SetPanelStatus(dtClosed);
    QTRY_COMPARE(Ui(Form).Panel_Folders->height(), 21);
    QCOMPARE(Ui(Form).Panel_Options->y(), 21 + 8);
    Ui(Form).Panel_Folders->SetPanelStatus(dtOpened);
    QTRY_COMPARE(Ui(Form).Panel_Folders->height(), 245);
    QCOMPARE(Ui(Form).Panel_Options->y(), 245 + 8);
  }
};

ZELK_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
