#pragma once

// Bitmaps with a transparent colour, the way the program's pictures are drawn:
// the colour of the bottom-left pixel marks what is transparent.

#include <QPixmap>

// Picture with every pixel of its bottom-left pixel's colour made transparent;
// a null pixmap stays null.
QPixmap WithTransparentBottomLeft(const QPixmap& Picture);
