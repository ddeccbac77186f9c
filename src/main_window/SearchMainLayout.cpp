// TForm_SearchMain: folding the option groups, following the column's width,
// placing the ad link, the settings boxes.

#include "ZelkSearchMain.h"

#include "ClickableImage.h"
#include "FolderFieldInput.h"
#include "LayoutTags.h"
#include "StatusProgress.h"
#include "TopAligner.h"

#include "controls/TntPanel.h"
#include "controls/ZelkLinkLabel.h"
#include "controls/ZelkWinPanel.h"
#include "settings/GlobalFuncs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

namespace {

bool IsStretchable(const QWidget* Child) {
  const int Tag = Child->property("Tag").toInt();
  if (Tag != TagStretch && Tag != TagGroupHeader) return false;
  return qobject_cast<const QLineEdit*>(Child) || qobject_cast<const QComboBox*>(Child) ||
         qobject_cast<const QCheckBox*>(Child) || qobject_cast<const TTntPanel*>(Child);
}

bool IsStartKey(const QKeyEvent* Key) {
  const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
  return (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && Modifiers == Qt::NoModifier;
}

}  // namespace

void TForm_SearchMain::FindEdgeControls(QWidget* Container, QWidget** TopMost, QWidget** BottomMost) {
  *TopMost = nullptr;
  *BottomMost = nullptr;
  int MinTop = 1000;
  int MaxBottom = 0;
  for (QWidget* Child : Container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (Child->isWindow()) continue;
    if (Child->y() < MinTop) {
      MinTop = Child->y();
      *TopMost = Child;
    }
    const int Bottom = Child->y() + Child->height();
    if (Bottom > MaxBottom) {
      MaxBottom = Bottom;
      *BottomMost = Child;
    }
  }
}

void TForm_SearchMain::Check_PropertiesClick(QCheckBox* Sender) {
  QWidget* Panel = Sender->parentWidget();
  QWidget* TopMost = nullptr;
  QWidget* BottomMost = nullptr;
  FindEdgeControls(Panel, &TopMost, &BottomMost);
  bool EnableOthers = true;
  int Height = Panel->height();
  if (Sender->isChecked() && BottomMost) {
    Height = BottomMost->y() + BottomMost->height() + 4;
  } else if (!Sender->isChecked() && TopMost) {
    Height = TopMost->y() + TopMost->height() + 4;
    EnableOthers = false;
  }
  for (QWidget* Child : Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (Child != Sender) Child->setEnabled(EnableOthers);
  if (Panel->height() != Height) {
    Panel->setFixedHeight(Height);
    // A hidden window gets its resize events only when shown; the column
    // must follow now.
    Panel_FoldersResize(Panel);
  }
}

void TForm_SearchMain::Panel_FoldersResize(QWidget* Sender) {
  if (!Sender || FDestroying) return;
  for (QComboBox* Combo : {Edit_Mask, Edit_Contains, Edit_Paths})
    if (Combo && Combo->lineEdit() && !Combo->hasFocus()) Combo->lineEdit()->deselect();

  const int Width = Sender->width() - StretchInset;
  for (QWidget* Child : Sender->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (IsStretchable(Child) && Child->width() != Width) Child->resize(Width, Child->height());
  if (Sender == Panel_Folders && Btn_Browse) {
    // The folder field leaves room for 浏览... on its right.
    constexpr int Gap = 4;
    const QRect Field = Edit_Paths->geometry();
    Edit_Paths->resize(qMax(40, Width - Btn_Browse->width() - Gap), Field.height());
    Btn_Browse->setGeometry(Edit_Paths->geometry().right() + 1 + Gap, Field.top(), Btn_Browse->width(), Field.height());
  }

  if (qobject_cast<TTntPanel*>(Sender) && Panel_OptionsContainer && FOptionsAligner) {
    FOptionsAligner->Realign();
    QWidget* TopMost = nullptr;
    QWidget* BottomMost = nullptr;
    FindEdgeControls(Panel_OptionsContainer, &TopMost, &BottomMost);
    if (BottomMost)
      Panel_OptionsContainer->resize(Panel_OptionsContainer->width(), BottomMost->y() + BottomMost->height());
    Panel_Options->SetContentHeight(Panel_OptionsContainer->height() + 8);
  }
  if (FColumnAligner) FColumnAligner->Realign();
}

void TForm_SearchMain::Panel_SettingsPanelOpenedClosed(TZelkWinPanel* Sender) { Sender->update(); }

void TForm_SearchMain::Status_ProgressResize() {
  if (!isVisible() || !Link_Ad) return;
  const QRect Panel = Status_Progress->PanelRect(2);
  Link_Ad->setMaximumWidth(Panel.width());
  const int Top = (Status_Progress->height() - Link_Ad->height()) / 2 + 1;
  Link_Ad->setGeometry(Panel.left() + 2, Top, qMax(0, Panel.width() - 10), Link_Ad->height());
}

void TForm_SearchMain::SetPanelsAnimate(bool Animate) {
  for (TZelkWinPanel* Panel : {Panel_Folders, Panel_Options, Panel_Settings}) Panel->SetAnimateEffect(Animate);
}

void TForm_SearchMain::Check_EmbedExplorerClick() {
  RegisterExplorerMenu(Check_EmbedExplorer->isChecked(), FServices.ShellVerbs);
}

void TForm_SearchMain::Check_AddLocateItemClick() {
  RegisterLocateItem(Check_AddLocateItem->isChecked(), FServices.ShellVerbs);
}

void TForm_SearchMain::Check_UseAnimateEffectClick() { SetPanelsAnimate(Check_UseAnimateEffect->isChecked()); }

void TForm_SearchMain::Btn_BrowseClick() {
  // Starts in the last folder of the field when it is one.
  const QString Current = Edit_Paths->currentText().trimmed();
  const QString Last = Current.section(QLatin1Char(';'), -1).trimmed();
  const QString Folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择要搜索的文件夹"),
                                                           QDir(Last).exists() ? Last : QDir::homePath());
  if (Folder.isEmpty()) return;
  Edit_Paths->setEditText(AppendFolderEntries(Edit_Paths->currentText(), {QDir::toNativeSeparators(Folder)}));
  Edit_Paths->setFocus();
}

void TForm_SearchMain::Image_HomePageClick() { OpenUrl(Image_HomePage->toolTip()); }

bool TForm_SearchMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Btn_StopSearch && Event->type() == QEvent::EnabledChange && FEscapeShortcut)
    FEscapeShortcut->setEnabled(Btn_StopSearch->isEnabled());
  if (Event->type() == QEvent::KeyPress && IsStartKey(static_cast<QKeyEvent*>(Event))) {
    // A completion list that shows history but has no entry chosen: Return
    // closes it and starts the search with the text as typed. (With an
    // entry chosen, the list puts that entry into the field.)
    for (QComboBox* Field : {Edit_Mask, Edit_Contains, Edit_Paths}) {
      QAbstractItemView* Popup = Field->completer() ? Field->completer()->popup() : nullptr;
      if (Watched == Popup && !Popup->currentIndex().isValid()) {
        Popup->hide();
        StartSearchFromKeyboard();
        return true;
      }
    }
  }
  if (Watched == Panel_Left && Event->type() == QEvent::KeyPress && IsStartKey(static_cast<QKeyEvent*>(Event))) {
    StartSearchFromKeyboard();  // a Return or Enter that no control of the column used
    return true;
  }
  if (Event->type() == QEvent::Resize) {
    if (Scroll_Left && Watched == Scroll_Left->viewport()) {
      QWidget* Column = Scroll_Left->widget();
      Column->resize(Scroll_Left->viewport()->width(), Column->height());
    } else if (auto* Panel = qobject_cast<TTntPanel*>(Watched);
               Panel && Panel->property("Tag").toInt() >= TagOptionPanel) {
      Panel_FoldersResize(Panel);  // the option panels and Panel_Ads
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}
