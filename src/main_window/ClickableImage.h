#pragma once
// A picture that reacts to a left click: a left press and a release inside it
// (the home-page pictures of the main window and the About box).

#include <QLabel>

class TClickableImage final : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;

signals:
  void Clicked();

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FPressed = false;
};
