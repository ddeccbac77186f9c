/*
 * Emits Clicked only for a left press followed by a left release inside the label; FPressed
 * carries the press over to the release.
 */
#include "ClickableImage.h"

#include <QMouseEvent>

void TClickableImage::mousePressEvent(QMouseEvent* Event) {
  FPressed = Event->button() == Qt::LeftButton;
  Event->accept();
}

void TClickableImage::mouseReleaseEvent(QMouseEvent* Event) {
  const bool WasClicked = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  FPressed = false;
  Event->accept();
  if (WasClicked) emit Clicked();
}

#include "moc_ClickableImage.cpp"
