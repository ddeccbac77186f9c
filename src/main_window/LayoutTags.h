#pragma once
// What the Tag of a control of the left column means (kept as the dynamic
// property "Tag"):
//   0    an edit, combo box, check box or plain panel stretched to its
//        parent's width less StretchInset when the parent resizes
//   1    a control inside an option panel that keeps its width
//   2    an option panel; those placed directly on the window are gathered
//        into the options container at creation, in Tab order
//   100  the header box of an option group: folds and unfolds the group and
//        is stretched with its panel

inline constexpr int TagStretch = 0;
inline constexpr int TagKeepWidth = 1;
inline constexpr int TagOptionPanel = 2;
inline constexpr int TagGroupHeader = 100;
inline constexpr int StretchInset = 18;
