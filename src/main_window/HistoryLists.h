#pragma once
// The history lists of the three input fields. Each lives in a section of its
// own of the settings ("Masks", "Contains", "Paths"), under the keys section
// name + 1, 2, ... with the most recent text under 1. Entries are kept
// exactly as typed: "/data/Case" and "/data/case" are two folders.

#include <QString>
#include <QStringList>

inline constexpr int MaxHistoryEntries = 9;

// The key of entry Number (from 1) of Section: "Masks" and 1 give "Masks1".
QString HistoryKey(const QString& Section, int Number);

// The history after Text was used, from the values stored now (in key order).
// Empty values and exact repeats are dropped; Text goes to the head (moved
// there when it was stored further down); at most MaxHistoryEntries remain.
QStringList MergeHistory(const QStringList& StoredValues, const QString& Text);
