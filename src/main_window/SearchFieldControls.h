#pragma once
// TSearchFieldControls: the window's controls that hold one search's fields
// (SearchFields.h), and the two directions between them: Read, which a search
// and a save use, and Apply, which an opened saved search uses. Apply then
// Read gives the fields back (the folder field's file URLs come back as paths).
//
// The window fills in every pointer once its controls exist; the controls
// stay the window's.

#include "resultdata/SearchFields.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

struct TSearchFieldControls {
  QComboBox* Mask = nullptr;
  QComboBox* Phrase = nullptr;
  QComboBox* Location = nullptr;
  QCheckBox* Subfolders = nullptr;
  QCheckBox* Accurate = nullptr;

  QCheckBox* SizeOn = nullptr;
  QComboBox* SizeType = nullptr;
  QLineEdit* SizeKilobytes = nullptr;

  QCheckBox* TimeOn = nullptr;
  QComboBox* TimeType = nullptr;
  QDateTimeEdit* TimeBegin = nullptr;
  QDateTimeEdit* TimeEnd = nullptr;

  QCheckBox* AttributesOn = nullptr;
  QCheckBox* Archive = nullptr;
  QCheckBox* Hidden = nullptr;
  QCheckBox* System = nullptr;
  QCheckBox* Temporary = nullptr;

  QCheckBox* AdvanceOn = nullptr;
  QCheckBox* CaseSensitive = nullptr;
  QCheckBox* WholeWord = nullptr;

  TSearchFields Read() const;

  // Called for each option group's box after Apply has set it, as a click on
  // it would be: the window folds or unfolds the group.
  using TGroupToggled = std::function<void(QCheckBox* GroupBox)>;
  // Sets every control to Fields; the group boxes last.
  void Apply(const TSearchFields& Fields, const TGroupToggled& GroupToggled) const;
};
