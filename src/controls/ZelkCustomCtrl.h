#pragma once

// TZelkCustomCtrl: the base of the program's own controls that have no
// background of their own. Wherever a descendant does not draw, the parent's
// surface shows through: the widget never fills its background (no
// autoFillBackground, not opaque), so Qt paints the parent's area first and the
// control paints over it.
//
// What it gives its descendants:
//   - Invalidate(): a repaint request that goes through the parent (the
//     parent's area under the control, then the control and its children).
//     A control without a parent ignores it.
//   - DrawCaptionText(): draws or measures Caption(), with the embossed look
//     when the control is disabled and "&" marking the accelerator letter.
//   - DrawFocusFrame(): a black dotted rectangle 2 pixels inside the edges that
//     leaves whatever lies under it visible.
//   - Alt + the caption's accelerator letter clicks the control (Click()),
//     only while it is enabled.
//   - Repaints on enable, focus, font, caption changes and moves.
//
// GUI thread only.

#include <functional>

#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

class TZelkCustomCtrl : public QWidget {
  Q_OBJECT

public:
  // Text-format flags of DrawCaptionText, after the platform's DT_* flags.
  enum TTextFormat {
    tfCalcRect = 0x1,    // measure only: the text's extent is written into Rect
    tfSingleLine = 0x2,  // one line; line breaks are drawn as spaces
    tfVCenter = 0x4,     // centred vertically in Rect (single line only)
    tfExpandTabs = 0x8,  // tabs expand to tab stops
  };

  explicit TZelkCustomCtrl(QWidget* Parent = nullptr);
  ~TZelkCustomCtrl() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  // Whether "&" in the caption marks an accelerator (the default). Off, the
  // caption is drawn as the plain text it is and grabs no key: for text
  // that comes from outside the program.
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  // Requests a repaint through the parent; see the header comment.
  virtual void Invalidate();

  // Raises the click (OnClick); used by the accelerator and by descendants.
  virtual void Click();

  // Fired by Click() through DoClick().
  std::function<void(QObject* Sender)> OnClick;

protected:
  // Draws Caption() into Rect with Painter's font and pen colour; "&" marks
  // the accelerator letter (underlined), "&&" is one ampersand. With
  // tfCalcRect it only measures and sets Rect's size to the text's extent
  // (multi-line unless tfSingleLine; Painter may then be null, which
  // measures with font()); a caption of exactly "&" measures as "& ", one
  // underlined space. Disabled: drawn twice, a highlight copy one pixel right
  // and down and a shadow copy on top at the given place; the painter's pen
  // is left in the shadow colour.
  virtual void DrawCaptionText(QPainter* Painter, QRect& Rect, int Flags);
  // Draws the focus frame 2 pixels inside Painter's clip rectangle (the
  // whole control when nothing is clipped). It allocates nothing.
  virtual void DrawFocusFrame(QPainter& Painter);
  // The extent of Caption() in Font with the given flags, as DrawCaptionText
  // measures it.
  QSize CaptionExtent(const QFont& Font, int Flags) const;

  virtual void DoClick();
  // Hook for descendants: the caption was written (after the repaint request).
  virtual void CaptionChanged() {}

  bool event(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;

private:
  void UpdateAccelerator();

  QString FCaption;
  int FAcceleratorId = 0;
  bool FShowAccelChar = true;
};
