// TForm_SearchMain: folding the option groups, placing the ad link, the
// settings boxes. The column itself is laid out by Qt layouts
// (SearchMainForm.cpp).

#include "ZelkSearchMain.h"

#include "ClickableImage.h"
#include "FolderFieldInput.h"
#include "StatusProgress.h"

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
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

namespace {

bool IsStartKey(const QKeyEvent* Key) {
  const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
  return (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && Modifiers == Qt::NoModifier;
}

}  // namespace

void TForm_SearchMain::Check_PropertiesClick(QCheckBox* Sender) {
  // A ticked header unfolds its group: the body below it with the controls
  // shows and takes input. Unticked, the group folds to the header alone.
  QWidget* Group = Sender->parentWidget();
  const bool Unfolded = Sender->isChecked();
  for (QWidget* Child : Group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (Child == Sender || Child->isWindow()) continue;
    Child->setEnabled(Unfolded);
    Child->setVisible(Unfolded);
  }
  Group->updateGeometry();
  // The 搜索选项 panel opens to the groups' height now, also while the
  // window is hidden (its layouts run only once it shows).
  const QMargins Margins = Panel_Options->layout()->contentsMargins();
  Panel_Options->SetContentHeight(Margins.top() - Panel_Options->TitleHeight() +
                                  Panel_OptionsContainer->sizeHint().height() + Margins.bottom());
}

void TForm_SearchMain::Panel_FoldersResize(QWidget* Sender) {
  // A field that has no focus shows no selection after its panel changed size.
  if (!Sender || FDestroying) return;
  for (QComboBox* Combo : {Edit_Mask, Edit_Contains, Edit_Paths})
    if (Combo && Combo->lineEdit() && !Combo->hasFocus()) Combo->lineEdit()->deselect();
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
  if (Scroll_Left && Watched == Scroll_Left->widget() && Event->type() == QEvent::LayoutRequest)
    UpdateLeftMinimumWidth();  // a caption or an option group changed the column
  return QMainWindow::eventFilter(Watched, Event);
}
