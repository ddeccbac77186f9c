// TForm_SearchMain: the controls, the layout and the creation, first-show and
// destruction steps of the window.

#include "ZelkSearchMain.h"

#include "ClickableImage.h"
#include "DatePicker.h"
#include "FieldMarks.h"
#include "FolderFieldInput.h"
#include "IndexService.h"
#include "SearchController.h"
#include "SaveSearchCommands.h"
#include "ScreenFit.h"
#include "StatusProgress.h"
#include "UpDownControl.h"
#include "ZelkRtlUtils.h"
#include "results/ZelkExplorerListView.h"
#include "preview/ZelkPreviewController.h"

#include "ads/ZelkAdMgr.h"
#include "controls/TntPanel.h"
#include "controls/ZelkForm.h"
#include "controls/ZelkLinkLabel.h"
#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"
#include "weblink/ZelkWebUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QSplitter>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int LeftColumnMinWidth = 260;
constexpr int BrowseButtonWidth = 64;

const QString DefaultHomePage = QStringLiteral("https://zelkstudio.example/");

// The window's font: "微软雅黑", 12 pixels, with the CJK fall-backs.
QFont WindowFont() {
  QFont Font = ZelkChineseFont(QApplication::font());
  Font.setPixelSize(12);
  return Font;
}

// The collapsible panels' content font: "MS Sans Serif" first, which has no
// Chinese letters, so the CJK families follow it; 12 pixels rather than the
// layout's 11, where Chinese glyphs lose strokes.
QFont PanelContentFont() {
  QFont Font = ZelkChineseFont(QApplication::font());
  QStringList Families = Font.families();
  Families.prepend(QStringLiteral("MS Sans Serif"));
  Font.setFamilies(Families);
  Font.setPixelSize(12);
  return Font;
}

// An attribute box: unchecked, checked, grayed, in that order on each click.
class TTriStateCheckBox final : public QCheckBox {
public:
  using QCheckBox::QCheckBox;

protected:
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
      case Qt::PartiallyChecked: setCheckState(Qt::Unchecked); break;
    }
  }
};

// The sizes below are those of the window at 96 DPI with its own captions;
// a control whose caption needs more room (a translation, a larger font)
// takes it, and the layouts move its neighbours.

// At least Width x Height, more when the contents ask for it; the layout
// does not stretch it.
template <typename TWidget>
TWidget* AtLeast(TWidget* Widget, int Width, int Height) {
  Widget->setMinimumSize(Width, Height);
  Widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return Widget;
}

// A push button Width wide, or as wide as its caption needs (the style's
// usual least width of a text button does not apply).
class TCaptionButton final : public QPushButton {
public:
  TCaptionButton(const QString& Caption, int Width, int Height, QWidget* Parent)
      : QPushButton(Caption, Parent), FWidth(Width) {
    setMinimumHeight(Height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QStyle* Style = style();
    const int Frame =
        2 * (Style->pixelMetric(QStyle::PM_ButtonMargin) + Style->pixelMetric(QStyle::PM_DefaultFrameWidth)) + 4;
    const int CaptionWidth = fontMetrics().horizontalAdvance(QString(text()).remove(QLatin1Char('&'))) + Frame;
    return QSize(qMax(FWidth, CaptionWidth), QPushButton::sizeHint().height());
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

private:
  int FWidth;
};

QPushButton* MakeButton(QWidget* Parent, const QString& Caption, int Width, int Height) {
  return new TCaptionButton(Caption, Width, Height, Parent);
}

QLabel* MakeLabel(QWidget* Parent, const QString& Caption) { return new QLabel(Caption, Parent); }

// A check box Height high, the row height of the column it stands in; in a
// column it takes the column's width.
QCheckBox* MakeCheck(QWidget* Parent, const QString& Caption, int Height) {
  auto* Box = new QCheckBox(Caption, Parent);
  Box->setFixedHeight(Height);
  return Box;
}

TTntPanel* MakePlainPanel(QWidget* Parent, int BorderWidth = 0) {
  auto* Panel = new TTntPanel(Parent);
  Panel->SetBevelOuter(bvNone);
  Panel->SetBorderWidth(BorderWidth);
  return Panel;
}

QVBoxLayout* MakeColumnLayout(QWidget* Parent, const QMargins& Margins, int Spacing) {
  auto* Layout = new QVBoxLayout(Parent);
  Layout->setContentsMargins(Margins);
  Layout->setSpacing(Spacing);
  return Layout;
}

QHBoxLayout* MakeRowLayout(int Indent, int Spacing) {
  auto* Row = new QHBoxLayout;
  Row->setContentsMargins(Indent, 0, 0, 0);
  Row->setSpacing(Spacing);
  return Row;
}

QComboBox* MakeHistoryCombo(QWidget* Parent, const QString& Hint) {
  auto* Combo = new QComboBox(Parent);
  Combo->setMinimumHeight(25);
  // The field's width follows the column, never the length of a remembered
  // entry.
  Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Combo->setMinimumContentsLength(6);
  Combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  Combo->setEditable(true);
  Combo->setInsertPolicy(QComboBox::NoInsert);  // history is added by the controller
  Combo->setMaxVisibleItems(12);
  Combo->setToolTip(Hint);
  // History is offered, never typed for the user: a pop-up list of the
  // entries that begin with the text, and no inline completion. The
  // completer's case sensitivity also decides how the combo box matches the
  // text against its items when the field loses the focus; case-sensitive,
  // so that "Hello" is never replaced by a remembered "hello".
  auto* Completer = new QCompleter(Combo->model(), Combo);
  Completer->setCompletionMode(QCompleter::PopupCompletion);
  Completer->setCaseSensitivity(Qt::CaseSensitive);
  Combo->setCompleter(Completer);
  return Combo;
}

QDateEdit* MakeDatePicker(QWidget* Parent) {
  // A date picker: the range it gives covers whole days, so it keeps no
  // hidden time of day. Both start on today, so that ticking 时间 alone
  // finds what changed today rather than nothing.
  auto* Picker = AtLeast(new TDatePicker(Parent), 114, 25);
  Picker->setDate(QDate::currentDate());
  return Picker;
}

// What an attribute box asks for on this system, and its three states.
QString AttributeHint(const QString& Meaning) {
  return Meaning + QStringLiteral("\n勾选: 只找有此属性的项目; 不勾选: 只找没有的; 灰色: 不限.");
}

}  // namespace

TForm_SearchMain::TForm_SearchMain(TWindowServices Services, QWidget* Parent)
    : QMainWindow(Parent), FServices(std::move(Services)) {
  setObjectName(QStringLiteral("Form_SearchMain"));
  CreateControls();
  FormCreate();
}

TForm_SearchMain::~TForm_SearchMain() { FormDestroy(); }

void TForm_SearchMain::CreateControls() {
  setWindowTitle(QStringLiteral("ZelkZarvo文件搜索"));
  setFont(WindowFont());
  // Wide enough that the list shows its name and location columns, within
  // the screen (a 1280 x 800 one among them), in its middle.
  const QScreen* Screen = QGuiApplication::primaryScreen();
  setGeometry(DefaultWindowBounds(QSize(1180, 560), Screen ? Screen->availableGeometry() : QRect()));

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setHandleWidth(3);
  setCentralWidget(Splitter1);

  Panel_Left = MakePlainPanel(Splitter1, 8);
  Panel_Left->setMinimumWidth(LeftColumnMinWidth);
  Panel_Right = MakePlainPanel(Splitter1, 8);
  Splitter1->addWidget(Panel_Left);
  Splitter1->addWidget(Panel_Right);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({LeftColumnMinWidth, 607});

  List_Files = new TZelkExplorerListView(Panel_Right);
  auto* RightLayout = new QVBoxLayout(Panel_Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);  // inside the border
  RightLayout->addWidget(List_Files);

  CreateLeftColumn();

  Status_Progress = new TStatusProgress(this);
  setStatusBar(Status_Progress);
  Status_Progress->SetPanelText(0, QStringLiteral("欢迎使用."));
  connect(Status_Progress, &TStatusProgress::Resized, this, &TForm_SearchMain::Status_ProgressResize);

  Link_Ad = new TZelkLinkLabel(this);
  Link_Ad->setCursor(Qt::PointingHandCursor);
  QFont AdFont = WindowFont();
  AdFont.setUnderline(true);
  Link_Ad->setFont(AdFont);
  Link_Ad->SetFontColor(Qt::blue);
  Link_Ad->SetOverColor(Qt::black);
  Link_Ad->SetDownColor(Qt::black);
  Link_Ad->SetUnderLineType(ultDoNothing);
  Link_Ad->SetBmpLeft(1);
  Link_Ad->SetAutoBmpPos(true);
  Link_Ad->SetAutoSize(true);
  Link_Ad->SetCaption(QStringLiteral("欢迎访问Zelk工作室"));
  Link_Ad->SetUrlOpener(FServices.UrlOpener);

  CreateMenus();
  FPreview = new TZelkPreviewController(
      List_Files, MenuItem_MainView, [this] { return FListedQuery; }, this);
  FPreview->SetDocumentSources(FServices.DocumentSources);
  NameControls();
}

void TForm_SearchMain::NameControls() {
  // Object names are the member names, so that tests and the acceptance
  // runs' probe find the controls by name.
#define NAME(Control) Control->setObjectName(QStringLiteral(#Control))
  NAME(Panel_Left);
  NAME(Scroll_Left);
  NAME(Splitter1);
  NAME(Panel_Right);
  NAME(List_Files);
  NAME(Status_Progress);
  NAME(Link_Ad);
  NAME(Panel_Folders);
  NAME(Panel_Options);
  NAME(Panel_Settings);
  NAME(Panel_Ads);
  NAME(Image_HomePage);
  NAME(TntLabel1);
  NAME(Edit_Mask);
  NAME(TntLabel2);
  NAME(Edit_Contains);
  NAME(TntLabel3);
  NAME(Edit_Paths);
  NAME(Btn_Browse);
  NAME(Check_IncludeSubFolders);
  NAME(Btn_StartSearch);
  NAME(Btn_StopSearch);
  NAME(Panel_OptionsContainer);
  NAME(Check_FileSize);
  NAME(Combox_SizeType);
  NAME(Edit_FileSize);
  NAME(UpDown_Size);
  NAME(TntLabel4);
  NAME(Check_Time);
  NAME(Combox_TimeType);
  NAME(TntLabel5);
  NAME(DateTime_Begin);
  NAME(TntLabel6);
  NAME(DateTime_End);
  NAME(Check_Properties);
  NAME(Check_Prop_Archive);
  NAME(Check_Prop_Hidden);
  NAME(Check_Prop_System);
  NAME(Check_Prop_Temp);
  NAME(Check_Advance);
  NAME(Check_CaseSensitive);
  NAME(Check_WholeWord);
  NAME(Check_Documents);
  NAME(Check_AccurateMatch);
  NAME(Check_EmbedExplorer);
  NAME(Check_AddLocateItem);
  NAME(Check_UseAnimateEffect);
#undef NAME
}

void TForm_SearchMain::CreateLeftColumn() {
  Scroll_Left = new QScrollArea(Panel_Left);
  Scroll_Left->setFrameShape(QFrame::NoFrame);
  Scroll_Left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column is as wide as the scroll area and at least as high; taller
  // (panels and option groups open), it scrolls.
  Scroll_Left->setWidgetResizable(true);
  Scroll_Left->setFocusPolicy(Qt::NoFocus);  // Tab goes to its controls, not to the scroll area
  // When the column gets a scroll bar, the left side widens by its width,
  // so that the column's controls keep their room; when the bar goes away
  // the side gives that width back.
  connect(Scroll_Left->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int Max) {
    const int Extra = Max > 0 ? Scroll_Left->verticalScrollBar()->sizeHint().width() : 0;
    if (Extra == FLeftScrollBarExtra) return;
    const int Delta = Extra - FLeftScrollBarExtra;
    FLeftScrollBarExtra = Extra;
    QList<int> Sizes = Splitter1->sizes();
    UpdateLeftMinimumWidth();
    const int MinWidth = Panel_Left->minimumWidth();
    if (Sizes.size() == 2 && Sizes[0] > 0) {
      Sizes[0] = qMax(MinWidth, Sizes[0] + Delta);
      Sizes[1] = qMax(0, Sizes[1] - Delta);
      Splitter1->setSizes(Sizes);
    }
  });
  auto* LeftLayout = new QVBoxLayout(Panel_Left);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  LeftLayout->addWidget(Scroll_Left);

  auto* Column = new QWidget;
  Column->setObjectName(QStringLiteral("Scroll_LeftColumn"));
  // From the top down: the three panels 8 pixels apart, the picture; the
  // room below them stays empty.
  auto* ColumnLayout = MakeColumnLayout(Column, QMargins(), 0);
  Scroll_Left->setWidget(Column);

  auto NewPanel = [&](const QString& Caption, int ContentHeight, int ScrollDelay) {
    auto* Panel = new TZelkWinPanel(Column);
    Panel->SetCaption(Caption);
    Panel->SetScrollDelay(ScrollDelay);
    Panel->SetTitleHeight(20);
    Panel->SetAroundBorder(1);
    Panel->SetAroundBorderColor(Qt::black);
    Panel->SetTitleColor(TZelkWinPanel::clHotLight());
    Panel->SetContentColor(palette().color(QPalette::Button));
    Panel->SetContentFont(PanelContentFont());
    Panel->SetAnimateEffect(false);
    // Tab stops on the title bar; a click inside keeps the focus where it was.
    Panel->setFocusPolicy(Qt::TabFocus);
    Panel->SetContentHeight(ContentHeight);
    Panel->OnPanelOpenedClosed = [this](TZelkWinPanel* Sender, TPanelStatus) {
      Panel_SettingsPanelOpenedClosed(Sender);
    };
    Panel->OnResize = [this](QWidget* Sender) { Panel_FoldersResize(Sender); };
    ColumnLayout->addWidget(Panel);
    return Panel;
  };
  auto NewSpacer = [&](const QString& Name) {
    auto* Spacer = new QWidget(Column);
    Spacer->setObjectName(Name);
    Spacer->setFixedHeight(8);
    ColumnLayout->addWidget(Spacer);
    return Spacer;
  };
  // An open panel is as high as its controls ask; the panel keeps that
  // height as its open height.
  auto FitPanel = [](TZelkWinPanel* Panel) {
    Panel->SetContentHeight(Panel->layout()->sizeHint().height() - Panel->TitleHeight());
  };

  Panel_Folders = NewPanel(QStringLiteral("搜索文件或文件夹"), 225, 10);
  CreateFoldersPanel();
  FitPanel(Panel_Folders);
  TntBevel2 = NewSpacer(QStringLiteral("TntBevel2"));
  Panel_Options = NewPanel(QStringLiteral("搜索选项"), 80, 1);
  Bevel1 = NewSpacer(QStringLiteral("Bevel1"));
  Panel_Settings = NewPanel(QStringLiteral("系统设置"), 104, 1);
  CreateSettingsPanel();
  FitPanel(Panel_Settings);
  TntBevel1 = NewSpacer(QStringLiteral("TntBevel1"));
  Panel_Ads = MakePlainPanel(Column);
  Panel_Ads->setFixedHeight(90);
  ColumnLayout->addWidget(Panel_Ads);
  ColumnLayout->addStretch(1);
  CreateAdsPanel();

  CreateOptionPanels();
}

void TForm_SearchMain::CreateFoldersPanel() {
  QWidget* P = Panel_Folders;
  // Labels over their fields, 9 pixels in from the panel's sides.
  auto* Layout = MakeColumnLayout(P, Panel_Folders->ContentMargins() + QMargins(8, 4, 8, 9), 0);
  // Every accelerator of the window is unique: Alt+B belongs to 开始搜索.
  TntLabel1 = MakeLabel(P, QStringLiteral("要搜索的文件或文件夹(&L):"));
  Edit_Mask = MakeHistoryCombo(P, QStringLiteral("在此输入要搜索的文件或文件夹名,可以包括*和?"));
  TntLabel1->setBuddy(Edit_Mask);
  TntLabel2 = MakeLabel(P, QStringLiteral("包含文字(&Z):"));
  Edit_Contains = MakeHistoryCombo(P, QStringLiteral("输入文件中包含的内容"));
  TntLabel2->setBuddy(Edit_Contains);
  TntLabel3 = MakeLabel(P, QStringLiteral("搜索范围(&R)"));
  Edit_Paths = MakeHistoryCombo(P, QStringLiteral("搜索范围,可以输入多个路径,比如/home;/tmp"));
  TntLabel3->setBuddy(Edit_Paths);
  // A correction clears the mark of a refused start and gives back the hint.
  connect(Edit_Paths, &QComboBox::editTextChanged, this, [this] { ClearFieldMark(Edit_Paths); });
  new TFolderDropTarget(Edit_Paths);  // folders dropped from a file manager or the list
  Btn_Browse = MakeButton(P, QStringLiteral("浏览(&D)..."), BrowseButtonWidth, 25);
  Btn_Browse->setToolTip(QStringLiteral("选择要搜索的文件夹"));
  connect(Btn_Browse, &QPushButton::clicked, this, &TForm_SearchMain::Btn_BrowseClick);
  Check_IncludeSubFolders = MakeCheck(P, QStringLiteral("包含子文件夹(&U)"), 18);
  Check_IncludeSubFolders->setChecked(true);

  Btn_StartSearch = MakeButton(P, QStringLiteral("开始搜索(&B)"), 105, 24);
  Btn_StartSearch->setDefault(true);
  Btn_StopSearch = MakeButton(P, QStringLiteral("停止(&P)"), 97, 24);
  Btn_StopSearch->setEnabled(false);

  Layout->addWidget(TntLabel1);
  Layout->addSpacing(2);
  Layout->addWidget(Edit_Mask);
  Layout->addSpacing(8);
  Layout->addWidget(TntLabel2);
  Layout->addSpacing(2);
  Layout->addWidget(Edit_Contains);
  Layout->addSpacing(8);
  Layout->addWidget(TntLabel3);
  Layout->addSpacing(2);
  auto* PathsRow = MakeRowLayout(0, 4);  // the folder field leaves room for 浏览... on its right
  PathsRow->addWidget(Edit_Paths, 1);
  PathsRow->addWidget(Btn_Browse);
  Layout->addLayout(PathsRow);
  Layout->addSpacing(10);
  Layout->addWidget(Check_IncludeSubFolders);
  Layout->addSpacing(9);
  auto* ButtonRow = MakeRowLayout(0, 7);
  ButtonRow->addWidget(Btn_StartSearch);
  ButtonRow->addWidget(Btn_StopSearch);
  ButtonRow->addStretch(1);
  Layout->addLayout(ButtonRow);

  // A click on a button leaves the focus where the user was typing.
  // Return on a focused button presses that button.
  for (QPushButton* Button : {Btn_StartSearch, Btn_StopSearch, Btn_Browse}) {
    Button->setFocusPolicy(Qt::TabFocus);
    Button->setAutoDefault(true);
  }
  connect(Btn_StartSearch, &QPushButton::clicked, this, &TForm_SearchMain::Btn_StartSearchClick);
  connect(Btn_StopSearch, &QPushButton::clicked, this, &TForm_SearchMain::Btn_StopSearchClick);

  // Return or Enter that no control of the left column used (a field, a
  // check box, an option field) reaches Panel_Left and starts a search, as
  // the default button of a dialog does; the field keeps what was typed and
  // keeps the focus. An open completion list or calendar takes the key first.
  Panel_Left->installEventFilter(this);
  // Watched after the completer's own filter is in place (popup() makes
  // it), so that the window sees Return in a completion list first.
  for (QComboBox* Field : {Edit_Mask, Edit_Contains, Edit_Paths}) Field->completer()->popup()->installEventFilter(this);
  // A completion list sends the keys typed to its own field. When the focus
  // moves on while it is open (an accelerator such as Alt+R), it closes, so
  // that typing goes where the focus is.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
    for (QComboBox* Field : {Edit_Mask, Edit_Contains, Edit_Paths}) {
      QAbstractItemView* Popup = Field->completer()->popup();
      if (!Popup->isVisible() || !Now || Now == Field || Field->isAncestorOf(Now) || Now == Popup) continue;
      Popup->hide();
      // While the list was open the field was told nothing of the move, so
      // it would keep drawing its focus frame and cursor.
      QFocusEvent FocusOut(QEvent::FocusOut, Qt::ShortcutFocusReason);
      QCoreApplication::sendEvent(Field, &FocusOut);
    }
  });
  // The Esc shortcut exists only while a search runs, so that at other
  // times Esc still closes a completion list or a picker's calendar.
  FEscapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  FEscapeShortcut->setEnabled(false);
  connect(FEscapeShortcut, &QShortcut::activated, Btn_StopSearch, &QPushButton::click);
  Btn_StopSearch->installEventFilter(this);

  setTabOrder(Edit_Mask, Edit_Contains);
  setTabOrder(Edit_Contains, Edit_Paths);
  setTabOrder(Edit_Paths, Btn_Browse);
  setTabOrder(Btn_Browse, Check_IncludeSubFolders);
  setTabOrder(Check_IncludeSubFolders, Btn_StartSearch);
  setTabOrder(Btn_StartSearch, Btn_StopSearch);
}

void TForm_SearchMain::CreateOptionPanels() {
  // The option groups stack in the panel's container, in Tab order, each
  // folded to its header box until the box is ticked (Check_PropertiesClick).
  Panel_OptionsContainer = MakePlainPanel(Panel_Options);
  auto* PanelLayout = MakeColumnLayout(Panel_Options, Panel_Options->ContentMargins() + QMargins(0, 3, 16, 3), 0);
  PanelLayout->addWidget(Panel_OptionsContainer);
  auto* Groups = MakeColumnLayout(Panel_OptionsContainer, QMargins(), 0);

  // A group: its header box 9 pixels in, below it a body with the controls,
  // indented to the header's caption. Folding hides the body.
  constexpr int Indent = 26;
  auto NewOptionPanel = [&](const QString& Name) {
    auto* Panel = MakePlainPanel(Panel_OptionsContainer);
    Panel->setObjectName(Name);
    Panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // as high as its controls
    Groups->addWidget(Panel);
    return Panel;
  };
  auto NewGroupBody = [&](QWidget* Panel, const QString& Caption, QCheckBox** Header, int Spacing) {
    auto* Layout = MakeColumnLayout(Panel, QMargins(9, 4, 9, 4), Spacing);
    auto* Box = MakeCheck(Panel, Caption, 19);
    Box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(Box, &QCheckBox::clicked, this, [this, Box] { Check_PropertiesClick(Box); });
    Layout->addWidget(Box);
    *Header = Box;
    auto* Body = new QWidget(Panel);
    Body->setObjectName(Panel->objectName() + QStringLiteral("Body"));
    Layout->addWidget(Body);
    return Body;
  };

  Panel_Size = NewOptionPanel(QStringLiteral("Panel_Size"));
  QWidget* SizeBody = NewGroupBody(Panel_Size, QStringLiteral("大小(&S)"), &Check_FileSize, 7);
  Combox_SizeType = AtLeast(new QComboBox(SizeBody), 61, 25);
  Combox_SizeType->addItems({QStringLiteral("至少"), QStringLiteral("至多")});
  Combox_SizeType->setCurrentIndex(0);
  Edit_FileSize = new QLineEdit(QStringLiteral("0"), SizeBody);
  Edit_FileSize->setFixedSize(70, 25);  // a number of at most five digits
  // The text stays as typed ("1.5" is not quietly read as 15); a text that is
  // no size is marked at once, and a search is refused until it is corrected.
  connect(Edit_FileSize, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (ParseSizeText(Text))
      ClearFieldMark(Edit_FileSize);
    else
      MarkInvalidField(Edit_FileSize, SizeFieldReason);
  });
  // The up-down control 2 pixels right of the size field, as high as it.
  UpDown_Size = new TUpDownControl(Edit_FileSize, 0, 32767, SizeBody);
  UpDown_Size->setFixedWidth(17);
  UpDown_Size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  TntLabel4 = MakeLabel(SizeBody, QStringLiteral("KB"));
  auto* SizeRow = MakeRowLayout(Indent, 0);
  SizeBody->setLayout(SizeRow);
  SizeRow->addWidget(Combox_SizeType);
  SizeRow->addSpacing(8);
  SizeRow->addWidget(Edit_FileSize);
  SizeRow->addSpacing(2);
  SizeRow->addWidget(UpDown_Size);
  SizeRow->addSpacing(6);
  SizeRow->addWidget(TntLabel4);
  SizeRow->addStretch(1);

  Panel_Time = NewOptionPanel(QStringLiteral("Panel_Time"));
  QWidget* TimeBody = NewGroupBody(Panel_Time, QStringLiteral("时间(&T)"), &Check_Time, 12);
  Combox_TimeType = AtLeast(new QComboBox(TimeBody), 148, 25);
  Combox_TimeType->addItems(
      {QStringLiteral("文件修改时间"), QStringLiteral("文件创建时间"), QStringLiteral("文件最后访问时间")});
  Combox_TimeType->setCurrentIndex(0);
  TntLabel5 = MakeLabel(TimeBody, QStringLiteral("介于"));
  DateTime_Begin = MakeDatePicker(TimeBody);
  TntLabel6 = MakeLabel(TimeBody, QStringLiteral("和"));
  DateTime_End = MakeDatePicker(TimeBody);
  for (QDateTimeEdit* Picker : {DateTime_Begin, DateTime_End}) {
    connect(Picker, &QDateTimeEdit::dateChanged, this, [this] {  // a correction clears the mark
      ClearFieldMark(DateTime_Begin);
    });
  }
  // The range: 介于 [begin] 和 [end], the pickers' left edges aligned.
  auto* Range = new QGridLayout(TimeBody);
  Range->setContentsMargins(Indent, 0, 0, 0);
  Range->setHorizontalSpacing(10);
  Range->setVerticalSpacing(10);
  Range->addWidget(Combox_TimeType, 0, 0, 1, 3, Qt::AlignLeft);
  Range->addWidget(TntLabel5, 1, 0, Qt::AlignHCenter);
  Range->addWidget(DateTime_Begin, 1, 1);
  Range->addWidget(TntLabel6, 2, 0, Qt::AlignHCenter);
  Range->addWidget(DateTime_End, 2, 1);
  Range->setColumnStretch(2, 1);

  Panel_Properties = NewOptionPanel(QStringLiteral("Panel_Properties"));
  // Boxes one under the other, indented like the other groups' rows.
  auto NewBoxColumn = [&](QWidget* Body) { return MakeColumnLayout(Body, QMargins(Indent, 0, 0, 0), 5); };
  QWidget* AttributesBody = NewGroupBody(Panel_Properties, QStringLiteral("属性(&O)"), &Check_Properties, 3);
  auto* Attributes = NewBoxColumn(AttributesBody);
  auto NewAttributeBox = [&](const QString& Caption) {
    auto* Box = AtLeast(new TTriStateCheckBox(Caption, AttributesBody), 105, 18);
    Box->setFixedHeight(18);
    Box->setTristate(true);
    Box->setCheckState(Qt::PartiallyChecked);
    Attributes->addWidget(Box, 0, Qt::AlignLeft);
    return Box;
  };
  Check_Prop_Archive = NewAttributeBox(QStringLiteral("存档文件(&G)"));
  Check_Prop_Hidden = NewAttributeBox(QStringLiteral("隐藏文件(&E)"));
  Check_Prop_System = NewAttributeBox(QStringLiteral("系统文件(&Y)"));
  Check_Prop_Temp = NewAttributeBox(QStringLiteral("临时文件(&M)"));
  // What the four attributes mean here, where the file system has no such bits.
  Check_Prop_Archive->setToolTip(AttributeHint(QStringLiteral("存档文件: 普通文件 (不是文件夹、链接或设备).")));
  Check_Prop_Hidden->setToolTip(AttributeHint(QStringLiteral("隐藏文件: 名称以 \".\" 开头的文件或文件夹.")));
  Check_Prop_System->setToolTip(AttributeHint(QStringLiteral(
      "系统文件: 位于内核的伪文件系统 (proc, sysfs, cgroup, devpts 等) 上的项目, 如 /proc 和 /sys 之下.")));
  Check_Prop_Temp->setToolTip(AttributeHint(QStringLiteral(
      "临时文件: 位于内存文件系统 tmpfs 上的项目, 如通常的 /tmp, /run 和 /dev/shm 之下, 重启后不再存在.")));

  Panel_Advance = NewOptionPanel(QStringLiteral("Panel_Advance"));
  QWidget* MatchingBody = NewGroupBody(Panel_Advance, QStringLiteral("高级(&A)"), &Check_Advance, 3);
  auto* Matching = NewBoxColumn(MatchingBody);
  Check_CaseSensitive = AtLeast(MakeCheck(MatchingBody, QStringLiteral("区分大小写(&C)"), 18), 105, 18);
  Check_WholeWord = AtLeast(MakeCheck(MatchingBody, QStringLiteral("全字匹配(&W)"), 18), 105, 18);
  Matching->addWidget(Check_CaseSensitive, 0, Qt::AlignLeft);
  Matching->addWidget(Check_WholeWord, 0, Qt::AlignLeft);

  CreateDocumentsOption();

  for (QCheckBox* Header : {Check_FileSize, Check_Time, Check_Properties, Check_Advance}) {
    Header->setChecked(false);
    Check_PropertiesClick(Header);  // folded
  }
}

void TForm_SearchMain::CreateDocumentsOption() {
  // A box of its own under the groups rather than inside 高级: it is on by
  // default and applies to every search for a phrase, so it never hides in
  // a folded group. Left-aligned with the groups' header boxes.
  Panel_Documents = MakePlainPanel(Panel_OptionsContainer);
  Panel_Documents->setObjectName(QStringLiteral("Panel_Documents"));
  Panel_Documents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* Layout = MakeColumnLayout(Panel_Documents, QMargins(9, 4, 9, 4), 0);
  Check_Documents = MakeCheck(Panel_Documents, QStringLiteral("搜索文档内容 (PDF、Office、压缩包)(&Q)"), 19);
  Check_Documents->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Check_Documents->setChecked(true);
  Check_Documents->setToolTip(
      QStringLiteral("在 PDF、Word、Excel、PowerPoint、OpenDocument、EPUB 文档和压缩包 (zip、tar、7z 等) "
                     "提取出的文字中查找包含的文字."));
  Layout->addWidget(Check_Documents);
  Panel_OptionsContainer->layout()->addWidget(Panel_Documents);
}

void TForm_SearchMain::CreateSettingsPanel() {
  QWidget* P = Panel_Settings;
  auto* Layout = MakeColumnLayout(P, Panel_Settings->ContentMargins() + QMargins(10, 6, 6, 14), 4);
  Check_AccurateMatch = MakeCheck(P, QStringLiteral("精确匹配(&J)"), 17);
  Check_EmbedExplorer = MakeCheck(P, QStringLiteral("集成到资源管理器(&K)"), 17);
  Check_AddLocateItem = MakeCheck(P, QStringLiteral("添加打开所在文件夹菜单项(&I)"), 17);
  Check_UseAnimateEffect = MakeCheck(P, QStringLiteral("使用动画效果(&N)"), 17);
  for (QCheckBox* Box : {Check_AccurateMatch, Check_EmbedExplorer, Check_AddLocateItem, Check_UseAnimateEffect})
    Layout->addWidget(Box);
  // toggled, not clicked: setting a box from code runs its handler too.
  connect(Check_EmbedExplorer, &QCheckBox::toggled, this, &TForm_SearchMain::Check_EmbedExplorerClick);
  connect(Check_AddLocateItem, &QCheckBox::toggled, this, &TForm_SearchMain::Check_AddLocateItemClick);
  connect(Check_UseAnimateEffect, &QCheckBox::toggled, this, &TForm_SearchMain::Check_UseAnimateEffectClick);
  CreateIndexGroup(Layout);
}

void TForm_SearchMain::CreateAdsPanel() {
  Image_HomePage = new TClickableImage(Panel_Ads);
  Image_HomePage->setCursor(Qt::PointingHandCursor);
  Image_HomePage->setFixedSize(180, 80);  // the picture's size once loaded
  auto* Layout = MakeColumnLayout(Panel_Ads, QMargins(), 0);
  Layout->addWidget(Image_HomePage, 0, Qt::AlignLeft | Qt::AlignTop);
  connect(Image_HomePage, &TClickableImage::Clicked, this, &TForm_SearchMain::Image_HomePageClick);
}

void TForm_SearchMain::FormCreate() {
  // Creation steps: title, search controller, settings, ad manager, the
  // layout's own steps, the welcome text, the start folder.
  QApplication::setApplicationDisplayName(ApplicationTitle);
  setWindowTitle(ApplicationTitle);
  FHomePageUrl = DefaultHomePage;
  if (TZelkAppModule* General = FServices.Settings)
    FHomePageUrl = General->ReadString(SettingsKeys::HomePage, DefaultHomePage);
  Image_HomePage->setToolTip(FHomePageUrl);
  MenuItem_HomePage->setToolTip(FHomePageUrl);
  Link_Ad->SetLinkUrl(FHomePageUrl);
  Link_Ad->SetHint(FHomePageUrl);

  CreateFindFile();  // before the settings, which set its threads
  LoadSettings();
  CreateAdManager();
  LayoutCreationSteps();
  LoadLayoutSettings();  // after the option groups are made, folded
  StartIndexService();   // after the settings and the tab order
  Status_Progress->SetPanelText(0, QStringLiteral("欢迎使用") + windowTitle());
  Edit_Paths->setEditText(FServices.StartupFolder.isEmpty() ? DefaultFolder() : FServices.StartupFolder);
}

void TForm_SearchMain::CreateAdManager() {
  // One ad request per run, only when an ad server is configured; without
  // one the link keeps its welcome caption and the home page.
  QString AdUrl;
  if (TZelkAppModule* General = FServices.Settings)
    AdUrl = General->ReadString(SettingsKeys::AdUrl, QString()).trimmed();
  FAdMgr.reset(::CreateAdManager(nullptr, AdUrl, Link_Ad));
}

void TForm_SearchMain::LayoutCreationSteps() {
  // 1. The ad link goes into the status bar, over panel 2.
  Link_Ad->setParent(Status_Progress);
  Link_Ad->show();
  Status_ProgressResize();
  // 2. Panel animation as the settings say.
  SetPanelsAnimate(Check_UseAnimateEffect->isChecked());
  // 3. Pictures and title fonts.
  LoadPictures();
  QFont TitleFont = WindowFont();
  TitleFont.setBold(true);
  for (TZelkWinPanel* Panel : {Panel_Folders, Panel_Options, Panel_Settings}) Panel->SetTitleFont(TitleFont);
  Panel_Folders->SetTitleFontColor(Qt::white);
  Panel_Options->SetTitleFontColor(Qt::black);
  Panel_Settings->SetTitleFontColor(Qt::black);
  // 4. The file-manager boxes show whether the verbs are in place; checking
  // a box writes its verb again with the program's present path.
  Check_EmbedExplorer->setChecked(ExplorerMenuRegistered(FServices.ShellVerbs));
  Check_AddLocateItem->setChecked(LocateItemRegistered(FServices.ShellVerbs));

  // 5. Tab follows the column from top to bottom: the option groups come
  // right after the 搜索选项 title bar, before 系统设置.
  SetOptionsTabOrder();
  // 6. The left side is wide enough for the column's widest control, also
  // when a caption changes.
  UpdateLeftMinimumWidth();
  Scroll_Left->widget()->installEventFilter(this);
}

void TForm_SearchMain::UpdateLeftMinimumWidth() {
  const QMargins Border = Panel_Left->contentsMargins();
  const int ColumnWidth = Scroll_Left->widget()->minimumSizeHint().width() + Border.left() + Border.right();
  Panel_Left->setMinimumWidth(qMax(LeftColumnMinWidth, ColumnWidth) + FLeftScrollBarExtra);
}

void TForm_SearchMain::SetOptionsTabOrder() {
  const QList<QWidget*> Chain{Btn_StopSearch,      Panel_Options,       Check_FileSize,        Combox_SizeType,
                              Edit_FileSize,       Check_Time,          Combox_TimeType,       DateTime_Begin,
                              DateTime_End,        Check_Properties,    Check_Prop_Archive,    Check_Prop_Hidden,
                              Check_Prop_System,   Check_Prop_Temp,     Check_Advance,         Check_CaseSensitive,
                              Check_WholeWord,     Check_Documents,     Panel_Settings,        Check_AccurateMatch,
                              Check_EmbedExplorer, Check_AddLocateItem, Check_UseAnimateEffect};
  for (qsizetype I = 1; I < Chain.size(); ++I) setTabOrder(Chain[I - 1], Chain[I]);
}

void TForm_SearchMain::LoadPictures() {
  const QPixmap Picture = LoadGifResource(QStringLiteral("imgzelkware"));
  if (!Picture.isNull()) {
    Image_HomePage->setPixmap(Picture);
    Image_HomePage->setFixedSize(Picture.size());
  }
  const QPixmap TitleA = LoadBitmapResource(QStringLiteral("winpanelimg1"));
  const QPixmap TitleB = LoadBitmapResource(QStringLiteral("winpanelimg2"));
  Panel_Folders->SetTitleImageOpened(TitleB);
  Panel_Folders->SetTitleImageClosed(TitleB);
  for (TZelkWinPanel* Panel : {Panel_Options, Panel_Settings}) {
    Panel->SetTitleImageOpened(TitleA);
    Panel->SetTitleImageClosed(TitleA);
  }
  setWindowIcon(ZelkAppIcon());
}

void TForm_SearchMain::FormDestroy() {
  FDestroying = true;
  SaveSettings();
  CloseIndexService();  // stops a running build quickly
  // Freeing the controller ends a running search and waits for its worker;
  // it reports nothing more.
  FController.reset();
  FAdMgr.reset();
}

void TForm_SearchMain::FormShow() {
  if (Edit_Mask->isEnabled() && Edit_Mask->isVisible()) Edit_Mask->setFocus();
  SetPanelsAnimate(false);
  Panel_Options->SetPanelStatus(dtClosed);
  Panel_Settings->SetPanelStatus(dtClosed);
  Status_ProgressResize();
  SetPanelsAnimate(Check_UseAnimateEffect->isChecked());
}

void TForm_SearchMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!Event->spontaneous()) FormShow();
}

void TForm_SearchMain::OpenSearchFile(const QString& FileName) { SaveSearchCommands->OpenFile(FileName); }

void TForm_SearchMain::OpenUrl(const QString& Url) { OpenURL(Url, FServices.UrlOpener); }

#include "moc_ZelkSearchMain.cpp"
