// The window's layout: the panels after the first show, folding the option
// groups, widening the column, the size field, the menus.

#include "WindowTestEnv.h"

#include "ClickableImage.h"
#include "StatusProgress.h"
#include "UpDownControl.h"
#include "SaveSearchCommands.h"
#include "ZelkSearchMain.h"
#include "results/ZelkExplorerListView.h"

#include "controls/StdControlFix.h"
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

class WindowLayoutTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm_SearchMain> Form;

    void ShowForm()
    {
        Form = std::make_unique<TForm_SearchMain>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    QList<QWidget*> OptionPanels() const
    {
        return {Form->Panel_Size, Form->Panel_Time, Form->Panel_Properties, Form->Panel_Advance};
    }

private slots:
    void init()
    {
        WindowTestEnv::ResetSettings();
        ShowForm();
    }

    void cleanup() { Form.reset(); }

    void firstShow()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("ZelkZarvo文件搜索 V2.32"));
        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("欢迎使用ZelkZarvo文件搜索 V2.32"));
        QCOMPARE(Form->Panel_Folders->PanelStatus(), dtOpened);
        QCOMPARE(Form->Panel_Folders->height(), 245);
        QCOMPARE(Form->Panel_Options->PanelStatus(), dtClosed);
        QCOMPARE(Form->Panel_Options->height(), 21);
        QCOMPARE(Form->Panel_Settings->PanelStatus(), dtClosed);
        QCOMPARE(Form->Panel_Settings->height(), 21);
        QVERIFY(!Form->Panel_Folders->AnimateEffect());
        QCOMPARE(Form->focusWidget(), static_cast<QWidget*>(Form->Edit_Mask));
        QVERIFY(Form->Btn_StartSearch->isEnabled());
        QVERIFY(!Form->Btn_StopSearch->isEnabled());
        QVERIFY(!Form->Timer1->isActive());
        QCOMPARE(Form->Timer1->interval(), 1000);
        // The panels stack from the top of the column: folders, spacer, options...
        QCOMPARE(Form->Panel_Folders->y(), 0);
        QCOMPARE(Form->Panel_Options->y(), 245 + 8);
        QCOMPARE(Form->Panel_Settings->y(), 245 + 8 + 21 + 8);
        QCOMPARE(Form->Panel_Ads->y(), 245 + 8 + 21 + 8 + 21 + 8);
        // The option groups: gathered in Tab order, folded, controls disabled.
        QCOMPARE(Form->Panel_Size->parentWidget(), static_cast<QWidget*>(Form->Panel_OptionsContainer));
        int Top = 0;
        for (QWidget* Panel : OptionPanels()) {
            QCOMPARE(Panel->y(), Top);
            QCOMPARE(Panel->height(), 27);
            Top += 27;
        }
        QVERIFY(!Form->Check_FileSize->isChecked());
        // The pickers show the laid-out date and keep no time of day: the
        // range covers whole days (a whole number is a date-only bound).
        QCOMPARE(Form->DateTime_Begin->date(), QDate(2010, 1, 22));
        QCOMPARE(Form->ReadSearchFields().TimeBegin, 40200.0);
        QCOMPARE(Form->ReadSearchFields().TimeEnd, 40200.0);
        QVERIFY(!Form->Combox_SizeType->isEnabled());
        // The ad link sits over status panel 2 with its welcome text.
        const QRect Panel2 = Form->Status_Progress->PanelRect(2);
        QCOMPARE(Form->Link_Ad->parentWidget(), static_cast<QWidget*>(Form->Status_Progress));
        QCOMPARE(Form->Link_Ad->x(), Panel2.left() + 2);
        QCOMPARE(Form->Link_Ad->Caption(), QStringLiteral("欢迎访问Zelk工作室"));
        QCOMPARE(Form->Link_Ad->LinkUrl(), QStringLiteral("https://zelkstudio.example/"));
        // The up-down control sits 2 pixels right of the size field.
        QCOMPARE(Form->UpDown_Size->x(), Form->Edit_FileSize->geometry().right() + 1 + 2);
        QCOMPARE(Form->UpDown_Size->y(), Form->Edit_FileSize->y());
        // The pictures are in place.
        QCOMPARE(Form->Image_HomePage->size(), QSize(180, 80));
        QVERIFY(!Form->Panel_Folders->TitleImageOpened().isNull());
    }

    void foldingHeights()
    {
        Form->Panel_Options->SetPanelStatus(dtOpened);
        QCOMPARE(Form->Panel_OptionsContainer->height(), 108);
        QCOMPARE(Form->Panel_Options->ContentHeight(), 116);
        QCOMPARE(Form->Panel_Options->height(), 136);

        const struct {
            QCheckBox* Header;
            QWidget* Panel;
            int Unfolded;
        } Groups[] = {{Form->Check_FileSize, Form->Panel_Size, 59},
                      {Form->Check_Time, Form->Panel_Time, 133},
                      {Form->Check_Properties, Form->Panel_Properties, 118},
                      {Form->Check_Advance, Form->Panel_Advance, 71}};
        for (const auto& Group : Groups) {
            QTest::mouseClick(Group.Header, Qt::LeftButton, {}, QPoint(5, Group.Header->height() / 2));
            QVERIFY(Group.Header->isChecked());
            QCOMPARE(Group.Panel->height(), Group.Unfolded);
            QCOMPARE(Form->Panel_OptionsContainer->height(), 108 - 27 + Group.Unfolded);
            QCOMPARE(Form->Panel_Options->ContentHeight(), 108 - 27 + Group.Unfolded + 8);
            QTest::mouseClick(Group.Header, Qt::LeftButton, {}, QPoint(5, Group.Header->height() / 2));
            QCOMPARE(Group.Panel->height(), 27);
        }

        Form->Check_Time->click();
        QCOMPARE(Form->Panel_OptionsContainer->height(), 214);
        QCOMPARE(Form->Panel_Options->ContentHeight(), 222);
        for (QWidget* Control : QList<QWidget*>{Form->Combox_TimeType, Form->DateTime_Begin, Form->DateTime_End,
                                                Form->TntLabel5, Form->TntLabel6})
            QVERIFY(Control->isEnabled());
        // The groups below move down; the settings panel below moves too.
        QCOMPARE(Form->Panel_Properties->y(), 27 + 133);
        QCOMPARE(Form->Panel_Settings->y(), 245 + 8 + 20 + 222 + 8);
        Form->Check_Time->click();
        QCOMPARE(Form->Panel_Time->height(), 27);
        for (QWidget* Control : QList<QWidget*>{Form->Combox_TimeType, Form->DateTime_Begin, Form->DateTime_End,
                                                Form->TntLabel5, Form->TntLabel6})
            QVERIFY(!Control->isEnabled());
        QVERIFY(Form->Check_Time->isEnabled());
    }

    void wideningKeepsClosedPanelsClosed()
    {
        Form->resize(1100, Form->height());
        Form->Splitter1->setSizes({420, 600});
        QTRY_VERIFY(Form->Panel_Left->width() >= 400);
        QCOMPARE(Form->Panel_Options->height(), 21);
        QCOMPARE(Form->Panel_Settings->height(), 21);
        QCOMPARE(Form->Edit_Mask->width(), Form->Panel_Folders->width() - 18);
    }

    void wideningTheColumnWidensOnlyTheStretchedControls()
    {
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        Form->Check_FileSize->click();
        Form->Check_Time->click();
        const QList<QWidget*> Fixed{Form->Btn_StartSearch, Form->Btn_StopSearch, Form->Combox_SizeType,
                                    Form->Edit_FileSize, Form->UpDown_Size, Form->Combox_TimeType,
                                    Form->DateTime_Begin, Form->DateTime_End, Form->Check_Prop_Archive,
                                    Form->Check_CaseSensitive, Form->Image_HomePage};
        QList<int> FixedWidths;
        for (QWidget* W : Fixed)
            FixedWidths << W->width();
        const int OldMaskWidth = Form->Edit_Mask->width();

        Form->resize(1100, Form->height());
        Form->Splitter1->setSizes({420, 600});
        QTRY_VERIFY(Form->Panel_Left->width() >= 400);

        const int ColumnWidth = Form->Panel_Folders->width();
        QVERIFY(Form->Edit_Mask->width() > OldMaskWidth);
        // The folder field leaves room for 浏览... on its right.
        QCOMPARE(Form->Edit_Paths->width(), ColumnWidth - 18 - Form->Btn_Browse->width() - 4);
        QCOMPARE(Form->Btn_Browse->geometry().right(), ColumnWidth - 18 + Form->Edit_Paths->x() - 1);
        const QList<QWidget*> Stretched{Form->Edit_Mask, Form->Edit_Contains,
                                        Form->Check_IncludeSubFolders, Form->Check_AccurateMatch,
                                        Form->Check_UseAnimateEffect, Form->Panel_OptionsContainer};
        for (QWidget* W : Stretched)
            QCOMPARE(W->width(), ColumnWidth - 18);
        const int ContainerWidth = Form->Panel_OptionsContainer->width();
        for (QWidget* Panel : OptionPanels())
            QCOMPARE(Panel->width(), ContainerWidth);
        QCOMPARE(Form->Check_FileSize->width(), ContainerWidth - 18);
        QCOMPARE(Form->Check_Time->width(), ContainerWidth - 18);
        for (int I = 0; I < Fixed.size(); ++I)
            QCOMPARE(Fixed[I]->width(), FixedWidths[I]);
    }

    void scrollingColumnKeepsItsControlsWidth()
    {
        const int MaskWidth = Form->Edit_Mask->width();
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        for (QCheckBox* Header : {Form->Check_FileSize, Form->Check_Time, Form->Check_Properties, Form->Check_Advance})
            Header->click();
        QTRY_VERIFY(Form->Scroll_Left->verticalScrollBar()->isVisible());
        QTRY_COMPARE(Form->Edit_Mask->width(), MaskWidth);
        QVERIFY(Form->TntLabel4->geometry().right() < Form->Panel_Size->width());
    }

    void columnGivesBackTheScrollBarWidth()
    {
        const int LeftWidth = Form->Panel_Left->width();
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        for (QCheckBox* Header : {Form->Check_FileSize, Form->Check_Time, Form->Check_Properties, Form->Check_Advance})
            Header->click();
        QTRY_VERIFY(Form->Scroll_Left->verticalScrollBar()->isVisible());
        QTRY_VERIFY(Form->Panel_Left->width() > LeftWidth);
        // The user lets go of the splitter where it is: it keeps that width.
        Form->Splitter1->setSizes({Form->Panel_Left->width(), Form->Panel_Right->width()});
        for (QCheckBox* Header : {Form->Check_FileSize, Form->Check_Time, Form->Check_Properties, Form->Check_Advance})
            Header->click();
        Form->Panel_Options->SetPanelStatus(dtClosed);
        Form->Panel_Settings->SetPanelStatus(dtClosed);
        QTRY_VERIFY(!Form->Scroll_Left->verticalScrollBar()->isVisible());
        QTRY_COMPARE(Form->Panel_Left->width(), LeftWidth);
    }

    void sizeFieldTakesDigitsOnly()
    {
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Check_FileSize->click();
        Form->Edit_FileSize->clear();
        QTest::keyClicks(Form->Edit_FileSize, QStringLiteral("12a3"));
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("123"));
        QTest::keyClick(Form->Edit_FileSize, Qt::Key_Backspace);
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("12"));
        QTest::keyClicks(Form->Edit_FileSize, QStringLiteral("-.x 5"));
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("125"));
        // The up-down control steps within 0 to 32767.
        Form->UpDown_Size->Step(+1);
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("126"));
        Form->Edit_FileSize->setText(QStringLiteral("32767"));
        Form->UpDown_Size->Step(+1);
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("32767"));
        Form->Edit_FileSize->setText(QStringLiteral("0"));
        Form->UpDown_Size->Step(-1);
        QCOMPARE(Form->Edit_FileSize->text(), QStringLiteral("0"));
    }

    void attributeBoxesCycleCheckedGrayedUnchecked()
    {
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Check_Properties->click();
        QCOMPARE(Form->Check_Prop_Hidden->checkState(), Qt::PartiallyChecked);
        QList<Qt::CheckState> States;
        for (int I = 0; I < 3; ++I) {
            QTest::mouseClick(Form->Check_Prop_Hidden, Qt::LeftButton, {}, QPoint(5, 8));
            States << Form->Check_Prop_Hidden->checkState();
        }
        QCOMPARE(States, QList<Qt::CheckState>({Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}));
    }

    void viewMenu()
    {
        QCOMPARE(Form->MenuItem_Detail->isChecked(), true);
        const QList<QPair<QAction*, int>> Items{{Form->MenuItem_Thumbnail, 4}, {Form->MenuItem_Title, 5},
                                               {Form->MenuItem_Icon, 0},      {Form->MenuItem_SmallIcon, 1},
                                               {Form->MenuItem_List, 2},      {Form->MenuItem_Detail, 3}};
        for (const auto& [Item, Style] : Items) {
            Item->trigger();
            QCOMPARE(Form->List_Files->ViewStyle(), Style);
            QVERIFY(Item->isChecked());
            for (const auto& [Other, OtherStyle] : Items)
                if (Other != Item)
                    QVERIFY(!Other->isChecked());
        }
        QCOMPARE(Form->MenuItem_View->title(), QStringLiteral("查看(&V)"));
        QCOMPARE(Form->TntPopupMenu1->actions().size(), 6); // view, N1, arrange, refresh, N5, save
    }

    void arrangeMenu()
    {
        QVERIFY(Form->MenuItem_ByName->isChecked());
        Form->MenuItem_BySize->trigger();
        QCOMPARE(Form->List_Files->SortColumn(), int(rcSize));
        QCOMPARE(Form->List_Files->SortDirection(rcSize), sdDescending);
        Form->MenuItem_BySize->trigger();
        QCOMPARE(Form->List_Files->SortDirection(rcSize), sdAscending);
        Form->MenuItem_ByFolder->trigger();
        QVERIFY(Form->MenuItem_ByFolder->isChecked());
        QVERIFY(!Form->MenuItem_BySize->isChecked());
        QCOMPARE(Form->List_Files->SortColumn(), int(rcLocation));
        QCOMPARE(Form->List_Files->SortDirection(rcLocation), sdDescending);
        QCOMPARE(Form->MenuItem_ByFolder->data().toInt(), 40);
    }

    void mainMenuItems()
    {
        QCOMPARE(Form->MenuItem_NewSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(Form->MenuItem_SaveSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(Form->MenuItem_File->title(), QStringLiteral("文件(&F)"));
        QCOMPARE(Form->MenuItem_Help->title(), QStringLiteral("帮助(&H)"));
        QCOMPARE(Form->MenuItem_File->actions().size(), 5); // with 打开搜索(&O)...
        QCOMPARE(Form->MenuItem_Help->actions().size(), 3);
        WindowTestEnv::OpenedUrls().clear();
        Form->MenuItem_HomePage->trigger();
        QTest::mouseClick(Form->Image_HomePage, Qt::LeftButton);
        QCOMPARE(WindowTestEnv::OpenedUrls(),
                 QStringList({QStringLiteral("https://zelkstudio.example/"), QStringLiteral("https://zelkstudio.example/")}));
    }

    void ctrlSOpensTheSaveDialogAndNothingElse()
    {
        Form->Edit_Mask->setEditText(QStringLiteral("abc"));
        int Asked = 0;
        TSaveSearchDialogs Dialogs;
        Dialogs.SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
            ++Asked;
            return QString(); // cancelled
        };
        Form->SaveSearchCommands->SetDialogs(std::move(Dialogs));
        const QString Panel0 = Form->Status_Progress->PanelText(0);
        QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(50);
        QCOMPARE(Asked, 1);
        QCOMPARE(Form->Edit_Mask->currentText(), QStringLiteral("abc"));
        QCOMPARE(Form->Status_Progress->PanelText(0), Panel0);
        QVERIFY(!Form->FindFile()->Searching());
        QVERIFY(Form->Btn_StartSearch->isEnabled());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        const QWidgetList TopLevels = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(TopLevels.begin(), TopLevels.end(), [](QWidget* W) { return W->isVisible(); }), 1);
    }

    void settingsBoxesSwitchTheFileManagerVerbs()
    {
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        QVERIFY(!Form->Check_EmbedExplorer->isChecked());
        QVERIFY(!ExplorerMenuRegistered());
        QTest::mouseClick(Form->Check_EmbedExplorer, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(ExplorerMenuRegistered());
        QTest::mouseClick(Form->Check_AddLocateItem, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(LocateItemRegistered());
        // A new window shows them checked.
        Form.reset();
        ShowForm();
        QVERIFY(Form->Check_EmbedExplorer->isChecked());
        QVERIFY(Form->Check_AddLocateItem->isChecked());
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        QTest::mouseClick(Form->Check_EmbedExplorer, Qt::LeftButton, {}, QPoint(5, 8));
        QTest::mouseClick(Form->Check_AddLocateItem, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!ExplorerMenuRegistered());
        QVERIFY(!LocateItemRegistered());
    }

    void animationBoxSwitchesThePanels()
    {
        Form->Panel_Settings->SetPanelStatus(dtOpened);
        QTest::mouseClick(Form->Check_UseAnimateEffect, Qt::LeftButton, {}, QPoint(5, 8));
        for (TZelkWinPanel* Panel : {Form->Panel_Folders, Form->Panel_Options, Form->Panel_Settings})
            QVERIFY(Panel->AnimateEffect());
        // An animated fold moves the panels below it along, step by step.
        Form->Panel_Folders->SetPanelStatus(dtClosed);
        QTRY_COMPARE(Form->Panel_Folders->height(), 21);
        QCOMPARE(Form->Panel_Options->y(), 21 + 8);
        Form->Panel_Folders->SetPanelStatus(dtOpened);
        QTRY_COMPARE(Form->Panel_Folders->height(), 245);
        QCOMPARE(Form->Panel_Options->y(), 245 + 8);
    }
};

ZELK_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
