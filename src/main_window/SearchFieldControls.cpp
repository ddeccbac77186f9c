/*
 * Copies one search's fields between the window's controls and a TSearchFields value. Read fills a
 * value from the controls, and Apply sets the controls from one and then reports each option group
 * box through the callback. Tri-state boxes map to TTriState and back through the two helpers in
 * the anonymous namespace.
 */
#include "SearchFieldControls.h"

#include "FolderFieldInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

// A partly checked box, and any state the switch does not list, reads as Grayed.
TTriState TriStateOf(const QCheckBox* Box) {
  switch (Box->checkState()) {
    case Qt::Unchecked: return TTriState::Unchecked;
    case Qt::Checked: return TTriState::Checked;
    case Qt::PartiallyChecked: break;
  }
  return TTriState::Grayed;
}

// Grayed and any unlisted value become PartiallyChecked, so the two helpers undo each other.
Qt::CheckState CheckStateOf(TTriState State) {
  switch (State) {
    case TTriState::Unchecked: return Qt::Unchecked;
    case TTriState::Checked: return Qt::Checked;
    case TTriState::Grayed: break;
  }
  return Qt::PartiallyChecked;
}

}  // namespace

TSearchFields TSearchFieldControls::Read() const {
  TSearchFields Fields;
  Fields.SizeOn = SizeOn->isChecked();
  Fields.SizeType = SizeType->currentIndex();
  // Text the size parser rejects reads as 0 kilobytes, and Apply writes that 0 back as text.
  Fields.SizeKilobytes = ParseSizeText(SizeKilobytes->text()).value_or(0);
  Fields.AttributesOn = AttributesOn->isChecked();
  Fields.Archive = TriStateOf(Archive);
  Fields.Hidden = TriStateOf(Hidden);
  Fields.System = TriStateOf(System);
  Fields.Temporary = TriStateOf(Temporary);
  Fields.TimeOn = TimeOn->isChecked();
  Fields.TimeType = TimeType->currentIndex();
  Fields.TimeBegin = ToLocalTime(TimeBegin->dateTime());
  Fields.TimeEnd = ToLocalTime(TimeEnd->dateTime());
  Fields.AdvanceOn = AdvanceOn->isChecked();
  Fields.CaseSensitive = CaseSensitive->isChecked();
  Fields.WholeWord = WholeWord->isChecked();
  Fields.Accurate = Accurate->isChecked();
  Fields.Mask = Mask->currentText();
  Fields.Location = LocalFolderEntries(Location->currentText());  // file URLs as paths
  Fields.Subfolders = Subfolders->isChecked();
  Fields.Phrase = Phrase->currentText();
  return Fields;
}

// Sets the text and value controls first, then the group boxes. If GroupToggled is empty, the
// boxes are only set and no group is folded or unfolded.
void TSearchFieldControls::Apply(const TSearchFields& F, const TGroupToggled& GroupToggled) const {
  Mask->setEditText(F.Mask);
  Phrase->setEditText(F.Phrase);
  Location->setEditText(F.Location);
  Subfolders->setChecked(F.Subfolders);
  Accurate->setChecked(F.Accurate);

  SizeType->setCurrentIndex(F.SizeType);
  // QString::number writes the kilobytes in plain decimal, which Read parses back through
  // ParseSizeText.
  SizeKilobytes->setText(QString::number(F.SizeKilobytes));
  TimeType->setCurrentIndex(F.TimeType);
  TimeBegin->setDateTime(FromLocalTime(F.TimeBegin));
  TimeEnd->setDateTime(FromLocalTime(F.TimeEnd));
  Archive->setCheckState(CheckStateOf(F.Archive));
  Hidden->setCheckState(CheckStateOf(F.Hidden));
  System->setCheckState(CheckStateOf(F.System));
  Temporary->setCheckState(CheckStateOf(F.Temporary));
  CaseSensitive->setChecked(F.CaseSensitive);
  WholeWord->setChecked(F.WholeWord);

  // The group boxes last: folding and unfolding follows them, as on a click.
  const struct {
    QCheckBox* Box;
    bool On;
  } Groups[] = {{SizeOn, F.SizeOn}, {TimeOn, F.TimeOn}, {AttributesOn, F.AttributesOn}, {AdvanceOn, F.AdvanceOn}};
  for (const auto& Group : Groups) {
    Group.Box->setChecked(Group.On);
    if (GroupToggled) GroupToggled(Group.Box);
  }
}
