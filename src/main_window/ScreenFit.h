#pragma once
// Restored window bounds may lie where no screen is any more (a monitor that
// was unplugged, a smaller desktop). FitOntoScreens keeps bounds that show
// enough of the window to grab it, and otherwise moves them onto the first
// screen, shrunk to fit when they are larger than that screen.

#include <QList>
#include <QRect>

// Bounds are usable when at least this much of their top edge region (where
// the title bar sits) lies on one screen.
inline constexpr int MinVisibleWidth = 100;
inline constexpr int MinVisibleHeight = 30;

QRect FitOntoScreens(const QRect& Bounds, const QList<QRect>& Screens);

// The bounds of a window that has none remembered: Preferred, shrunk to fit
// Available with a margin of 20 pixels on each side, in the middle of it.
// An empty Available (no screen known) gives Preferred at (0, 0).
QRect DefaultWindowBounds(const QSize& Preferred, const QRect& Available);
