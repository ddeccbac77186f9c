/*
 * Copies a pixmap and masks out every pixel matching the colour of its bottom-left pixel.
 */
#include "controls/ZelkBitmaps.h"

#include <QBitmap>
#include <QImage>

QPixmap WithTransparentBottomLeft(const QPixmap& Picture) {
  if (Picture.isNull()) return Picture;
  const QImage Image = Picture.toImage();
  QPixmap Masked = Picture;
  Masked.setMask(Masked.createMaskFromColor(Image.pixelColor(0, Image.height() - 1), Qt::MaskInColor));
  return Masked;
}
