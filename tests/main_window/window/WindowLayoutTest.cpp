// The window's layout: the panels after the first show, folding the option
// groups, widening the column, longer captions, the size field, the menus.
// Placement is checked as relations (inside, ordered, apart, aligned) so that
// the checks hold at any scale and with any captions; the suite also runs with
// QT_SCALE_FACTOR=1.5 (window_layout_test_scaled).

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

namespace {

// W's rectangle in the coordinates of Ancestor.
QRect RectIn(const QWidget* W, const QWidget* Ancestor) { return QRect(W->mapTo(Ancestor, QPoint(0, 0)), W->size()); }

// Formats a widget's object name and its rectangle in Ancestor's coordinates for failure messages,
// so a failed check shows where each widget actually ended up, e.g. "Edit_Mask (8,30 200x22)".
QString Describe(const QWidget* W, const QWidget* Ancestor) {
  const QRect R = RectIn(W, Ancestor);
  return QStringLiteral("%1 (%2,%3 %4x%5)").arg(W->objectName()).arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// Lets the layouts run: a change posts layout requests, which post more to
// the parents.
void Settle() {
  // Each round flushes the pending LayoutRequest events and then handles everything they posted. A
  // request that a child's layout posts to its parent is therefore handled in the next round, and
  // four rounds settle chains up to four levels deep.
  for (int Round = 0; Round < 4; ++Round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

// Takes only direct children that are visible and are not windows of their own. Controls hidden in
// a folded group are therefore never counted as lying outside the area or as overlapping.
QList<QWidget*> VisibleChildren(const QWidget* Parent) {
  QList<QWidget*> Children;
  for (QWidget* Child : Parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (Child->isVisible() && !Child->isWindow()) Children.append(Child);
  return Children;
}

// Every visible child lies within Area of its parent, overlaps no other, and
// shows its whole caption.
void VerifyTidy(const QWidget* Parent, const QRect& Area) {
  const QList<QWidget*> Children = VisibleChildren(Parent);
  // An empty list fails with the parent's name, because the checks below would otherwise pass over
  // no children at all.
  QVERIFY2(!Children.isEmpty(), qPrintable(Parent->objectName()));
  for (const QWidget* Child : Children) {
    QVERIFY2(Area.contains(Child->geometry()),
             qPrintable(Describe(Child, Parent) + QStringLiteral(" outside ") + Parent->objectName()));
    // Only labels and buttons are checked for clipping. A caption counts as whole when the widget
    // is at least as wide as its size hint.
    if (qobject_cast<const QLabel*>(Child) || qobject_cast<const QAbstractButton*>(Child))
      QVERIFY2(Child->width() >= Child->sizeHint().width(), qPrintable(Describe(Child, Parent) + " clipped"));
    // Compares every pair of siblings in parent coordinates. QRect::intersects treats touching
    // edges as apart: a rect ending at x 99 and one starting at x 100 pass.
    for (const QWidget* Other : Children)
      if (Other != Child)
        QVERIFY2(!Child->geometry().intersects(Other->geometry()),
                 qPrintable(Describe(Child, Parent) + QStringLiteral(" overlaps ") + Describe(Other, Parent)));
  }
}

// Widgets one under the other in this order, Gap pixels apart (any gap when
// Gap is negative), with aligned left edges.
void VerifyStacked(const QList<QWidget*>& Widgets, const QWidget* Common, int Gap) {
  // QRect::bottom() is top + height - 1, so the gap is Below.top - Above.bottom - 1. For example,
  // Above at y 10 with height 20 has bottom 29; Below at y 35 gives a gap of 5, and a gap of 0
  // means the two touch.
  for (qsizetype I = 1; I < Widgets.size(); ++I) {
    const QRect Above = RectIn(Widgets[I - 1], Common);
    const QRect Below = RectIn(Widgets[I], Common);
    const QString What = Describe(Widgets[I - 1], Common) + QStringLiteral(" / ") + Describe(Widgets[I], Common);
    QVERIFY2(Below.top() > Above.bottom(), qPrintable(What));
    if (Gap >= 0) QVERIFY2(Below.top() - Above.bottom() - 1 == Gap, qPrintable(What));
    // Left edges are compared in Common's coordinates, so widgets with different parents can still
    // be checked for alignment.
    QVERIFY2(Below.left() == Above.left(), qPrintable(What));
  }
}

}  // namespace

// Qt Test class. init builds a fresh window from reset settings before each slot, and cleanup
// destroys it. Every test therefore starts with only the folders panel open and every option group
// folded.
class WindowLayoutTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm_SearchMain> Form;

  // Layouts run when the window is shown. Waiting until it is exposed makes the geometry read by
  // the checks the laid-out geometry.
  void ShowForm() {
    Form = std::make_unique<TForm_SearchMain>(WindowTestEnv::Services());
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }

  QList<QWidget*> OptionPanels() const {
    // The order is top to bottom; VerifyStacked relies on it.
    return {Ui(Form).Panel_Size, Ui(Form).Panel_Time, Ui(Form).Panel_Properties, Ui(Form).Panel_Advance};
  }

  // The rows of the options' container: the groups, then the 搜索文档内容 box.
  QList<QWidget*> OptionRows() const {
    // The documents box is found by its object name and appended as the last row.
    return OptionPanels() << Form->findChild<QWidget*>(QStringLiteral("Panel_Documents"));
  }

  QList<QWidget*> ColumnPanels() const {
    // The column's panels in their top-to-bottom order, the picture panel last.
    return {Ui(Form).Panel_Folders, Ui(Form).Panel_Options, Ui(Form).Panel_Settings, Ui(Form).Panel_Ads};
  }

  // The option groups fill their container from its top, one under the
  // other, and the 搜索选项 panel holds the container with the same margin
  // above and below it.
  void VerifyOptionGroupsFit() {
    // Precondition: the options panel must be open. Closed, its container has no room and none of
    // the checks below would hold.
    QCOMPARE(Ui(Form).Panel_Options->PanelStatus(), dtOpened);
    QWidget* Container = Ui(Form).Panel_OptionsContainer;
    // The first row starts at the container's top, the rows touch one another (gap 0), and the
    // last row ends on the container's last pixel. Together these mean the rows fill the container
    // with no slack.
    QCOMPARE(OptionRows().first()->y(), 0);
    VerifyStacked(OptionRows(), Container, 0);
    QCOMPARE(OptionRows().last()->geometry().bottom(), Container->height() - 1);
    for (QWidget* Panel : OptionRows()) QCOMPARE(Panel->width(), Container->width());
    TZelkWinPanel* Options = Ui(Form).Panel_Options;
    // The panel's height is exactly its title bar plus its content, so nothing is added below the
    // content.
    QCOMPARE(Options->height(), Options->TitleHeight() + Options->ContentHeight());
    const QRect Content = Options->ContentRect();
    QVERIFY(Content.contains(Container->geometry()));
    // The margin above the container equals the margin below it inside the content rectangle.
    QCOMPARE(Container->y() - Content.top(), Content.bottom() - Container->geometry().bottom());
  }

  // The column's panels one under the other from its top, equally apart,
  // each as wide as the column.
  void VerifyColumn() {
    // The column is the scroll area's inner widget; all positions here are in its coordinates.
    QWidget* Column = Ui(Form).Scroll_Left->widget();
    QCOMPARE(Ui(Form).Panel_Folders->y(), 0);
    // The gap is taken from the first pair and then required between every pair. For example,
    // folders ending at 199 and options starting at 206 give a gap of 6 for the rest.
    const int Gap = Ui(Form).Panel_Options->y() - Ui(Form).Panel_Folders->geometry().bottom() - 1;
    QVERIFY(Gap > 0);
    VerifyStacked(ColumnPanels(), Column, Gap);
    // The column is exactly as wide as the viewport, so nothing is cut off on the right or scrolls
    // sideways.
    QCOMPARE(Column->width(), Ui(Form).Scroll_Left->viewport()->width());
    for (QWidget* Panel : ColumnPanels()) QCOMPARE(Panel->width(), Column->width());
  }

  // Opens both lower panels and every option group, so that the left column
  // is taller than the window and scrolls.
  void OpenEveryOptionUntilTheColumnScrolls() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    // Each click toggles a header. Starting from the folded defaults that init gives, the clicks
    // unfold every group.
    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance})
      Header->click();
    // QTRY waits, because the scroll bar shows only once the column's new height has reached the
    // scroll area.
    QTRY_VERIFY(Ui(Form).Scroll_Left->verticalScrollBar()->isVisible());
  }

private slots:
  void init() {
    // Settings are reset before the window is built, so each test starts from the defaults and not
    // from what an earlier test saved.
    WindowTestEnv::ResetSettings();
    ShowForm();
  }

  // Destroying the window between tests keeps widgets and timers from leaking into the next slot.
  void cleanup() { Form.reset(); }

  void firstShow() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("ZelkZarvo文件搜索 V2.32"));
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("欢迎使用ZelkZarvo文件搜索 V2.32"));
    // 搜索文件或文件夹 open, its controls tidy inside it; the two others
    // closed to their title bars.
    QCOMPARE(Ui(Form).Panel_Folders->PanelStatus(), dtOpened);
    VerifyTidy(Ui(Form).Panel_Folders, Ui(Form).Panel_Folders->ContentRect());
    // A negative gap allows any spacing; only the order and the aligned left edges are required.
    VerifyStacked({Ui(Form).Edit_Mask, Ui(Form).Edit_Contains, Ui(Form).Edit_Paths, Ui(Form).Check_IncludeSubFolders,
                   Ui(Form).Btn_StartSearch},
                  Ui(Form).Panel_Folders, -1);
    for (TZelkWinPanel* Panel : {Ui(Form).Panel_Options, Ui(Form).Panel_Settings}) {
      QCOMPARE(Panel->PanelStatus(), dtClosed);
      // A closed panel keeps its title bar plus one pixel of height.
      QCOMPARE(Panel->height(), Panel->TitleHeight() + 1);
    }
    // Animation is off by default. The other tests rely on this when they open or close panels and
    // only call Settle instead of waiting.
    QVERIFY(!Ui(Form).Panel_Folders->AnimateEffect());
    QCOMPARE(Form->focusWidget(), static_cast<QWidget*>(Ui(Form).Edit_Mask));
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    QVERIFY(!Ui(Form).Btn_StopSearch->isEnabled());
    // The one-second timer exists but does not run until a search starts.
    QVERIFY(!Ui(Form).Timer1->isActive());
    QCOMPARE(Ui(Form).Timer1->interval(), 1000);
    // The panels stack from the top of the column: folders, options,
    // settings, the picture.
    VerifyColumn();
    // The option groups: in their container, folded to their headers,
    // controls hidden and disabled (where they lie: foldingAndUnfoldingTheGroups).
    for (QWidget* Panel : OptionPanels()) {
      QCOMPARE(Panel->parentWidget(), static_cast<QWidget*>(Ui(Form).Panel_OptionsContainer));
      // The first checkbox that is a direct child of the group is its header. Every other direct
      // child must start hidden and disabled.
      QCheckBox* Header = Panel->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly).first();
      QVERIFY(!Header->isHidden() && Header->isEnabled());
      for (QWidget* Control : Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Control != Header)
          QVERIFY2(Control->isHidden() && !Control->isEnabled(), qPrintable(Control->objectName()));
    }
    QVERIFY(!Ui(Form).Check_FileSize->isChecked());
    // The pickers show the laid-out date and keep no time of day: the
    // range covers whole days (a whole number is a date-only bound).
    QCOMPARE(Ui(Form).DateTime_Begin->date(), QDate::currentDate());
    // The start of today is converted to local time and must already be a whole day: flooring it
    // to days changes nothing.
    const zelk::TLocalTime Today = ToLocalTime(QDate::currentDate().startOfDay());
    QVERIFY(Today == std::chrono::floor<std::chrono::days>(Today));
    // With no time set, both bounds read back as that same whole day.
    QVERIFY(Form->ReadSearchFields().TimeBegin == Today);
    QVERIFY(Form->ReadSearchFields().TimeEnd == Today);
    // The size-type box stays disabled while the size group is unchecked.
    QVERIFY(!Ui(Form).Combox_SizeType->isEnabled());
    // The ad link sits in status panel 2 with its welcome text.
    const QRect Panel2 = Ui(Form).Status_Progress->PanelRect(2);
    QCOMPARE(Ui(Form).Link_Ad->parentWidget(), static_cast<QWidget*>(Ui(Form).Status_Progress));
    // (A window narrower than the panels before it leaves panel 2 no room;
    // the link then has none either.)
    const QRect Link = Ui(Form).Link_Ad->geometry();
    // Left, top and width are checked instead of the right edge, so the check still holds when
    // panel 2 has no room.
    QVERIFY(Link.left() >= Panel2.left() && Link.width() <= Panel2.width());
    QVERIFY(Link.top() >= Panel2.top() && Link.bottom() <= Panel2.bottom());
    QCOMPARE(Ui(Form).Link_Ad->Caption(), QStringLiteral("欢迎访问Zelk工作室"));
    QCOMPARE(Ui(Form).Link_Ad->LinkUrl(), QStringLiteral("https://zelkstudio.example/"));
    // The pictures are in place.
    QCOMPARE(Ui(Form).Image_HomePage->size(), Ui(Form).Image_HomePage->pixmap().size());
    QVERIFY(Ui(Form).Panel_Ads->rect().contains(Ui(Form).Image_HomePage->geometry()));
    QVERIFY(!Ui(Form).Panel_Folders->TitleImageOpened().isNull());
  }

  void foldingAndUnfoldingTheGroups() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Settle();
    VerifyOptionGroupsFit();
    VerifyColumn();
    // The folded height of the first group becomes the reference for every row, the documents box
    // included.
    const int FoldedHeight = Ui(Form).Panel_Size->height();
    for (QWidget* Panel : OptionRows()) QCOMPARE(Panel->height(), FoldedHeight);

    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance}) {
      QWidget* Group = Header->parentWidget();
      // Each group's body is a child named after the group with "Body" appended.
      QWidget* Body = Group->findChild<QWidget*>(Group->objectName() + QStringLiteral("Body"));
      QVERIFY(Body);
      QVERIFY(Group->rect().contains(Header->geometry()));
      // The click lands five pixels in from the left at mid height, on the checkbox indicator, as
      // a user would click.
      QTest::mouseClick(Header, Qt::LeftButton, {}, QPoint(5, Header->height() / 2));
      Settle();
      QVERIFY(Header->isChecked());
      // Unfolded: the controls show below the header, tidy, and take input;
      // the groups below and the panels below make room.
      QVERIFY(Group->height() > FoldedHeight);
      // Checked at two levels: the header and body inside the group, then the controls inside the
      // body.
      VerifyTidy(Group, Group->rect());
      VerifyTidy(Body, Body->rect());
      VerifyStacked({Header, Body}, Group, -1);
      // Unfolding must also enable the body's controls, not just show them.
      for (QWidget* Control : VisibleChildren(Body)) QVERIFY2(Control->isEnabled(), qPrintable(Control->objectName()));
      VerifyOptionGroupsFit();
      VerifyColumn();
      QTest::mouseClick(Header, Qt::LeftButton, {}, QPoint(5, Header->height() / 2));
      Settle();
      // Folding again restores the exact folded height and leaves only the header visible.
      QCOMPARE(Group->height(), FoldedHeight);
      QCOMPARE(VisibleChildren(Group), QList<QWidget*>{Header});
      // The body is also disabled when folded, so its controls take no input while hidden.
      QVERIFY(!Body->isEnabled());
      VerifyOptionGroupsFit();
      VerifyColumn();
    }

    // The size field's up-down control: right beside the field, as high.
    Ui(Form).Check_FileSize->click();
    Settle();
    const QRect Field = Ui(Form).Edit_FileSize->geometry();
    const QRect UpDown = Ui(Form).UpDown_Size->geometry();
    // The up-down control sits after the field's right edge, at most 4 pixels away, at the same
    // top and with the same height.
    QVERIFY(UpDown.left() > Field.right() && UpDown.left() - Field.right() <= 4);
    QCOMPARE(UpDown.top(), Field.top());
    QCOMPARE(UpDown.height(), Field.height());
    Ui(Form).Check_FileSize->click();

    const QList<QWidget*> TimeControls{Ui(Form).Combox_TimeType, Ui(Form).DateTime_Begin, Ui(Form).DateTime_End,
                                       Ui(Form).TntLabel5, Ui(Form).TntLabel6};
    Ui(Form).Check_Time->click();
    Settle();
    // Unfolding the time group enables its combo box, both pickers and both captions.
    for (QWidget* Control : TimeControls) QVERIFY(Control->isEnabled());
    // The range reads 介于 [begin] 和 [end], the pickers' left edges aligned.
    VerifyStacked({Ui(Form).DateTime_Begin, Ui(Form).DateTime_End}, Ui(Form).Panel_Time, -1);
    // The type combo box lies above the first picker and shares its left edge with the first
    // caption.
    QVERIFY(Ui(Form).Combox_TimeType->geometry().bottom() < Ui(Form).DateTime_Begin->y());
    QCOMPARE(Ui(Form).Combox_TimeType->x(), Ui(Form).TntLabel5->x());
    // Each caption ends before its picker begins, so the row reads caption, then picker.
    QVERIFY(Ui(Form).TntLabel5->geometry().right() < Ui(Form).DateTime_Begin->x());
    QVERIFY(Ui(Form).TntLabel6->geometry().right() < Ui(Form).DateTime_End->x());
    // The groups below move down; the settings panel below moves too.
    QCOMPARE(Ui(Form).Panel_Properties->y(), Ui(Form).Panel_Time->geometry().bottom() + 1);
    // The settings panel also moves down, below the options panel's new bottom.
    QVERIFY(Ui(Form).Panel_Settings->y() > Ui(Form).Panel_Options->geometry().bottom());
    Ui(Form).Check_Time->click();
    Settle();
    QCOMPARE(Ui(Form).Panel_Time->height(), FoldedHeight);
    for (QWidget* Control : TimeControls) QVERIFY(!Control->isEnabled());
    // The header stays enabled after folding, so the group can be unfolded again.
    QVERIFY(Ui(Form).Check_Time->isEnabled());
  }

  void wideningKeepsClosedPanelsClosed() {
    // Widens the window and then gives the splitter 420 and 600. QTRY waits until the left side
    // has actually grown.
    Form->resize(1100, Form->height());
    Ui(Form).Splitter1->setSizes({420, 600});
    QTRY_VERIFY(Ui(Form).Panel_Left->width() >= 400);
    Settle();
    // Widening must not open closed panels: they keep the title-bar-plus-one height.
    for (TZelkWinPanel* Panel : {Ui(Form).Panel_Options, Ui(Form).Panel_Settings})
      QCOMPARE(Panel->height(), Panel->TitleHeight() + 1);
    // The fields span the panel with equal margins.
    const QRect Mask = Ui(Form).Edit_Mask->geometry();
    // The left margin equals the right margin, taken as width - 1 - right. In a 300-pixel panel, a
    // field from 8 to 291 has 8 pixels on each side.
    QCOMPARE(Mask.left(), Ui(Form).Panel_Folders->width() - 1 - Mask.right());
    VerifyColumn();
  }

  void wideningTheColumnWidensOnlyTheStretchedControls() {
    // Opens the panels and two groups before measuring, so that their controls have widths to
    // compare.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    Ui(Form).Check_FileSize->click();
    Ui(Form).Check_Time->click();
    // Controls that must keep their width when the column widens.
    const QList<QWidget*> Fixed{Ui(Form).Btn_StartSearch,     Ui(Form).Btn_StopSearch, Ui(Form).Combox_SizeType,
                                Ui(Form).Edit_FileSize,       Ui(Form).UpDown_Size,    Ui(Form).Combox_TimeType,
                                Ui(Form).DateTime_Begin,      Ui(Form).DateTime_End,   Ui(Form).Check_Prop_Archive,
                                Ui(Form).Check_CaseSensitive, Ui(Form).Image_HomePage};
    // Controls that must grow by exactly as much as the column grows.
    const QList<QWidget*> Stretched{Ui(Form).Edit_Mask,
                                    Ui(Form).Edit_Contains,
                                    Ui(Form).Edit_Paths,
                                    Ui(Form).Check_IncludeSubFolders,
                                    Ui(Form).Check_AccurateMatch,
                                    Ui(Form).Check_UseAnimateEffect,
                                    Ui(Form).Panel_OptionsContainer,
                                    Ui(Form).Check_FileSize,
                                    Ui(Form).Check_Time};
    Settle();
    QList<int> FixedWidths;
    for (QWidget* W : Fixed) FixedWidths << W->width();
    QList<int> StretchedWidths;
    for (QWidget* W : Stretched) StretchedWidths << W->width();
    // The column's width before widening; the folders panel is as wide as the column.
    const int OldColumnWidth = Ui(Form).Panel_Folders->width();

    Form->resize(1100, Form->height());
    Ui(Form).Splitter1->setSizes({420, 600});
    QTRY_VERIFY(Ui(Form).Panel_Left->width() >= 400);
    Settle();

    // The stretched controls grow with the column, the others keep their width.
    const int Growth = Ui(Form).Panel_Folders->width() - OldColumnWidth;
    // A growth over 100 pixels makes the comparison meaningful rather than a no-op.
    QVERIFY(Growth > 100);
    // For example, a column going from 300 to 420 pixels (growth 120) takes the mask field from
    // 260 to 380 pixels.
    for (int I = 0; I < Stretched.size(); ++I)
      QVERIFY2(Stretched[I]->width() == StretchedWidths[I] + Growth, qPrintable(Stretched[I]->objectName()));
    for (int I = 0; I < Fixed.size(); ++I) QCOMPARE(Fixed[I]->width(), FixedWidths[I]);
    // The folder field leaves room for 浏览... on its right, which ends where
    // the fields above end.
    QVERIFY(Ui(Form).Edit_Paths->geometry().right() < Ui(Form).Btn_Browse->x());
    // The browse button stands right of the folder field, on the same row, and its right edge
    // lines up with the fields above.
    QCOMPARE(Ui(Form).Btn_Browse->geometry().right(), Ui(Form).Edit_Mask->geometry().right());
    QCOMPARE(Ui(Form).Btn_Browse->y(), Ui(Form).Edit_Paths->y());
    VerifyTidy(Ui(Form).Panel_Folders, Ui(Form).Panel_Folders->ContentRect());
    VerifyTidy(Ui(Form).Panel_Settings, Ui(Form).Panel_Settings->ContentRect());
    VerifyOptionGroupsFit();
  }

  void longerCaptionsPushTheirNeighbours() {
    // Captions twice as long, as a translation may have them: nothing
    // overlaps or clips, the left side widens to hold the column.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    for (QCheckBox* Header : {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Advance}) Header->click();
    const QList<QWidget*> Captioned{Form->findChild<QLabel*>(QStringLiteral("TntLabel1")),
                                    Ui(Form).Btn_Browse,
                                    Ui(Form).Btn_StartSearch,
                                    Ui(Form).Btn_StopSearch,
                                    Ui(Form).Check_IncludeSubFolders,
                                    Ui(Form).TntLabel4,
                                    Ui(Form).TntLabel5,
                                    Ui(Form).Check_CaseSensitive,
                                    Ui(Form).Check_AddLocateItem};
    for (QWidget* W : Captioned) {
      // A null entry means a control was not found by name; the check reports it instead of
      // continuing.
      QVERIFY2(W, "a captioned control is missing");
      // Labels are doubled as they are. Buttons get a second copy with '&' removed, so only one
      // mnemonic marker remains: "&Go" becomes "&GoGo".
      if (auto* Label = qobject_cast<QLabel*>(W))
        Label->setText(Label->text() + Label->text());
      else if (auto* Button = qobject_cast<QAbstractButton*>(W))
        Button->setText(Button->text() + QString(Button->text()).remove(QLatin1Char('&')));
    }
    Settle();

    VerifyTidy(Ui(Form).Panel_Folders, Ui(Form).Panel_Folders->ContentRect());
    VerifyTidy(Ui(Form).Panel_Settings, Ui(Form).Panel_Settings->ContentRect());
    for (QWidget* Group : {Ui(Form).Panel_Size, Ui(Form).Panel_Time, Ui(Form).Panel_Advance}) {
      VerifyTidy(Group, Group->rect());
      QWidget* Body = Group->findChild<QWidget*>(Group->objectName() + QStringLiteral("Body"));
      VerifyTidy(Body, Body->rect());
    }
    VerifyOptionGroupsFit();
    VerifyColumn();
    // The longer start caption must not reach the stop button.
    QVERIFY(Ui(Form).Btn_StartSearch->geometry().right() < Ui(Form).Btn_StopSearch->x());
    // The caption in the size group still ends inside the group's width.
    QVERIFY(RectIn(Ui(Form).TntLabel4, Ui(Form).Panel_Size).right() < Ui(Form).Panel_Size->width());
    // The whole column shows across: the left side made room for it.
    QWidget* Column = Ui(Form).Scroll_Left->widget();
    // A minimum width over 300 shows that the longer captions raised the column's minimum. The
    // column stays as wide as the viewport and no narrower than that minimum.
    QVERIFY(Column->minimumSizeHint().width() > 300);
    QCOMPARE(Column->width(), Ui(Form).Scroll_Left->viewport()->width());
    QVERIFY(Column->width() >= Column->minimumSizeHint().width());
  }

  // The mask field's width is recorded before the column starts scrolling.
  void scrollingColumnKeepsItsControlsWidth() {
    const int MaskWidth = Ui(Form).Edit_Mask->width();
    OpenEveryOptionUntilTheColumnScrolls();
    // When the scroll bar appears, the field keeps its width. The left side widens for the bar
    // instead of squeezing the column.
    QTRY_COMPARE(Ui(Form).Edit_Mask->width(), MaskWidth);
    QVERIFY(RectIn(Ui(Form).TntLabel4, Ui(Form).Panel_Size).right() < Ui(Form).Panel_Size->width());
  }

  void columnGivesBackTheScrollBarWidth() {
    const int LeftWidth = Ui(Form).Panel_Left->width();
    OpenEveryOptionUntilTheColumnScrolls();
    // Once the column scrolls, the left side grows by about the scroll bar's width.
    QTRY_VERIFY(Ui(Form).Panel_Left->width() > LeftWidth);
    // The user lets go of the splitter where it is: it keeps that width.
    Ui(Form).Splitter1->setSizes({Ui(Form).Panel_Left->width(), Ui(Form).Panel_Right->width()});
    for (QCheckBox* Header :
         {Ui(Form).Check_FileSize, Ui(Form).Check_Time, Ui(Form).Check_Properties, Ui(Form).Check_Advance})
      Header->click();
    // Folding every group and closing both panels makes the column short enough that the scroll
    // bar goes away.
    Ui(Form).Panel_Options->SetPanelStatus(dtClosed);
    Ui(Form).Panel_Settings->SetPanelStatus(dtClosed);
    QTRY_VERIFY(!Ui(Form).Scroll_Left->verticalScrollBar()->isVisible());
    // The left side then gives back the scroll bar's width and returns to its starting width.
    QTRY_COMPARE(Ui(Form).Panel_Left->width(), LeftWidth);
  }

  void sizeFieldStepsWithinItsRange() {
    // What typing does to the field: WindowInputTest.
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_FileSize->click();
    // The field is cleared first. Typing "123", backspacing and typing "5" must give "125": the
    // field accepts digits and editing.
    Ui(Form).Edit_FileSize->clear();
    QTest::keyClicks(Ui(Form).Edit_FileSize, QStringLiteral("123"));
    QTest::keyClick(Ui(Form).Edit_FileSize, Qt::Key_Backspace);
    QTest::keyClicks(Ui(Form).Edit_FileSize, QStringLiteral("5"));
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("125"));
    // The up-down control steps within 0 to 32767.
    Ui(Form).UpDown_Size->Step(+1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("126"));
    Ui(Form).Edit_FileSize->setText(QStringLiteral("32767"));
    // At 32767 a step up changes nothing.
    Ui(Form).UpDown_Size->Step(+1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("32767"));
    Ui(Form).Edit_FileSize->setText(QStringLiteral("0"));
    // At 0 a step down changes nothing.
    Ui(Form).UpDown_Size->Step(-1);
    QCOMPARE(Ui(Form).Edit_FileSize->text(), QStringLiteral("0"));
  }

  void attributeBoxesCycleCheckedGrayedUnchecked() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Check_Properties->click();
    // Unfolding the attributes group shows the hidden-files box partially checked.
    QCOMPARE(Ui(Form).Check_Prop_Hidden->checkState(), Qt::PartiallyChecked);
    QList<Qt::CheckState> States;
    for (int I = 0; I < 3; ++I) {
      // Three clicks on the indicator must cycle the box through unchecked, checked and back to
      // partially checked.
      QTest::mouseClick(Ui(Form).Check_Prop_Hidden, Qt::LeftButton, {}, QPoint(5, 8));
      States << Ui(Form).Check_Prop_Hidden->checkState();
    }
    QCOMPARE(States, QList<Qt::CheckState>({Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}));
  }

  void viewMenu() {
    // The detail view is checked by default.
    QCOMPARE(Ui(Form).MenuItem_Detail->isChecked(), true);
    // Each view item is paired with the style number it must set on the list.
    const QList<QPair<QAction*, int>> Items{{Ui(Form).MenuItem_Thumbnail, 4}, {Ui(Form).MenuItem_Title, 5},
                                            {Ui(Form).MenuItem_Icon, 0},      {Ui(Form).MenuItem_SmallIcon, 1},
                                            {Ui(Form).MenuItem_List, 2},      {Ui(Form).MenuItem_Detail, 3}};
    // Triggering each item in turn sets its style and leaves only that item checked; the items act
    // as one exclusive group.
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

  // The by-name item is checked by default.
  void arrangeMenu() {
    QVERIFY(Ui(Form).MenuItem_ByName->isChecked());
    // The first pick of the size sort sorts descending; picking it again flips the direction to
    // ascending.
    Ui(Form).MenuItem_BySize->trigger();
    QCOMPARE(Ui(Form).List_Files->SortColumn(), int(rcSize));
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcSize), sdDescending);
    Ui(Form).MenuItem_BySize->trigger();
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcSize), sdAscending);
    // Switching to the folder sort checks only that item and starts it descending.
    Ui(Form).MenuItem_ByFolder->trigger();
    QVERIFY(Ui(Form).MenuItem_ByFolder->isChecked());
    QVERIFY(!Ui(Form).MenuItem_BySize->isChecked());
    QCOMPARE(Ui(Form).List_Files->SortColumn(), int(rcLocation));
    QCOMPARE(Ui(Form).List_Files->SortDirection(rcLocation), sdDescending);
    // The folder item carries the number 40 as its action data.
    QCOMPARE(Ui(Form).MenuItem_ByFolder->data().toInt(), 40);
  }

  void mainMenuItems() {
    QCOMPARE(Ui(Form).MenuItem_NewSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(Ui(Form).MenuItem_SaveSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(Ui(Form).MenuItem_File->title(), QStringLiteral("文件(&F)"));
    QCOMPARE(Ui(Form).MenuItem_Help->title(), QStringLiteral("帮助(&H)"));
    QCOMPARE(Ui(Form).MenuItem_File->actions().size(), 5);  // with 打开搜索(&O)...
    QCOMPARE(Ui(Form).MenuItem_Help->actions().size(), 3);
    // The list of opened URLs is cleared first, so it must hold exactly one entry from the menu
    // item and one from the picture click.
    WindowTestEnv::OpenedUrls().clear();
    Ui(Form).MenuItem_HomePage->trigger();
    QTest::mouseClick(Ui(Form).Image_HomePage, Qt::LeftButton);
    QCOMPARE(WindowTestEnv::OpenedUrls(), QStringList({QStringLiteral("https://zelkstudio.example/"),
                                                       QStringLiteral("https://zelkstudio.example/")}));
  }

  void ctrlSOpensTheSaveDialogAndNothingElse() {
    // Puts text in the mask field so a wrongly started search or a cleared field would show.
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("abc"));
    int Asked = 0;
    TSaveSearchDialogs Dialogs;
    // The stub counts the calls and returns an empty name, as a cancelled save dialog would.
    Dialogs.SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
      ++Asked;
      return QString();  // cancelled
    };
    // The stub replaces the real save dialog before the shortcut is sent.
    Ui(Form).SaveSearchCommands->SetDialogs(std::move(Dialogs));
    const QString Panel0 = Ui(Form).Status_Progress->PanelText(0);
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    // The short wait lets anything queued by the shortcut run before the checks.
    QTest::qWait(50);
    // Ctrl+S must ask for a file exactly once, leave the field and the status text alone, start no
    // search and leave no dialog or extra window open.
    QCOMPARE(Asked, 1);
    QCOMPARE(Ui(Form).Edit_Mask->currentText(), QStringLiteral("abc"));
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), Panel0);
    QVERIFY(!Form->FindFile()->Searching());
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QWidgetList TopLevels = QApplication::topLevelWidgets();
    // Exactly one visible top-level widget: the window itself.
    QCOMPARE(std::count_if(TopLevels.begin(), TopLevels.end(), [](QWidget* W) { return W->isVisible(); }), 1);
  }

  void settingsBoxesSwitchTheFileManagerVerbs() {
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    // Both boxes start unchecked, with nothing registered.
    QVERIFY(!Ui(Form).Check_EmbedExplorer->isChecked());
    QVERIFY(!ExplorerMenuRegistered());
    // Checking each box registers its item right away, without waiting for the window to close.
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
    // Unchecking both boxes in the new window removes both registrations again.
    QTest::mouseClick(Ui(Form).Check_EmbedExplorer, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(Ui(Form).Check_AddLocateItem, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!ExplorerMenuRegistered());
    QVERIFY(!LocateItemRegistered());
  }

  void animationBoxSwitchesThePanels() {
    Ui(Form).Panel_Settings->SetPanelStatus(dtOpened);
    // Checking the animation box turns animation on for all three panels at once.
    QTest::mouseClick(Ui(Form).Check_UseAnimateEffect, Qt::LeftButton, {}, QPoint(5, 8));
    for (TZelkWinPanel* Panel : {Ui(Form).Panel_Folders, Ui(Form).Panel_Options, Ui(Form).Panel_Settings})
      QVERIFY(Panel->AnimateEffect());
    // An animated fold moves the panels below it along, step by step.
    Settle();
    TZelkWinPanel* Folders = Ui(Form).Panel_Folders;
    const int OpenHeight = Folders->height();
    // The gap between the folders panel and the panel below it is taken while everything is at
    // rest.
    const int Gap = Ui(Form).Panel_Options->y() - Folders->geometry().bottom() - 1;
    Folders->SetPanelStatus(dtClosed);
    // With animation on, the height changes step by step, so QTRY waits for the closed height of
    // title bar plus one.
    QTRY_COMPARE(Folders->height(), Folders->TitleHeight() + 1);
    // The panel below follows the fold and ends with the same gap under the closed folders panel.
    QTRY_COMPARE(Ui(Form).Panel_Options->y(), Folders->height() + Gap);
    Folders->SetPanelStatus(dtOpened);
    // Reopening restores the recorded open height, and the panel below returns to its place.
    QTRY_COMPARE(Folders->height(), OpenHeight);
    QTRY_COMPARE(Ui(Form).Panel_Options->y(), OpenHeight + Gap);
  }
};

// The macro provides main for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
ZELK_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
