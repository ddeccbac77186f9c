#pragma once

// TTntPanel: a plain panel that always paints its own frame and fill in its
// Color, whatever the style or theme, and writes its caption on that colour.
//
// From the outside in: the outer bevel (BevelWidth pixels, light top-left and
// dark bottom-right when raised, the other way round when lowered), a frame
// BorderWidth pixels wide in Color, the inner bevel, then the interior filled
// with Color. The caption is one line, vertically centred on the height of
// "W", aligned by Alignment (left, right or centred). Child widgets and a
// layout set on the panel sit inside all of this: the panel's contents margins
// are the sum of the bevels and the border.
//
// GUI thread only.

#include <QColor>
#include <QWidget>

enum TPanelBevel { bvNone = 0, bvLowered = 1, bvRaised = 2 };

class TTntPanel : public QWidget {
  Q_OBJECT

public:
  explicit TTntPanel(QWidget* Parent = nullptr);

  QColor Color() const { return FColor; }  // default the window (button face) colour
  void SetColor(const QColor& Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  Qt::Alignment Alignment() const { return FAlignment; }  // default AlignHCenter
  void SetAlignment(Qt::Alignment Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }  // default bvRaised
  void SetBevelOuter(TPanelBevel Value);
  TPanelBevel BevelInner() const { return FBevelInner; }  // default bvNone
  void SetBevelInner(TPanelBevel Value);
  int BevelWidth() const { return FBevelWidth; }  // default 1
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }  // default 0
  void SetBorderWidth(int Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  void UpdateMargins();

  QColor FColor;
  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignHCenter;
  TPanelBevel FBevelOuter = bvRaised;
  TPanelBevel FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
};
