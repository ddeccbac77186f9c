#pragma once

// TZelkLinkLabel: a transparent one-line label that behaves as a hyperlink.
//
//   - Text colour: FontColor normally, OverColor while the pointer is over it,
//     DownColor while it is pressed (pressed wins). Disabled: embossed text.
//     Underlined exactly when font() is underlined, in every state.
//   - Bitmap: drawn unscaled left of the text, its bottom-left pixel's colour
//     transparent. With AutoBmpPos the block "bitmap, 4-pixel gap, text" is
//     centred horizontally; otherwise the bitmap sits at x = BmpLeft. The
//     bitmap is centred vertically. Text starts 4 pixels after the bitmap, or
//     at x = 2 without one.
//   - AutoSize: the label sizes itself to its caption (text width + 4, text
//     height + 2, plus the bitmap and its offset), after every change of
//     caption, font, bitmap or size. A right-aligned label (Alignment
//     Qt::AlignRight; mirrored for right-to-left) keeps its right edge and grows
//     to the left. maximumWidth() limits the width. Alignment affects only
//     this: the text is always drawn from the left.
//   - Click: a left press followed by a left release inside the label opens
//     LinkUrl with OpenURL (http and https addresses only) through the label's
//     URL opener (SetUrlOpener; the browser by default) and fires OnClick.
//     A release outside opens nothing. Enter fires OnClick only (it does not
//     open LinkUrl). Any press gives the label focus (when it takes focus);
//     only the left button presses it.
//   - Hint: Hint() is the widget's tool tip. It is always shown as plain text
//     in a balloon (ads from the network must never become rich text), and a
//     balloon showing an old hint goes away when the hint changes.
//   - IZelkAdView: SetAdItem shows one ad (Slot and Icon are ignored);
//     GetAdItemCount is 1.
//
// Place it by hand (move/setGeometry) over any widget: it paints nothing
// outside its text and bitmap, so the parent shows through. sizeHint() is the
// auto-size size, for use in layouts.
//
// GUI thread only.

#include <QColor>
#include <QPixmap>

#include "ads/ZelkAdView.h"
#include "controls/ZelkCustomCtrl.h"
#include "weblink/ZelkWebUtils.h"

enum TZelkUnderLineType { ultAddUnderLine = 0, ultRemoveUnderLine = 1, ultDoNothing = 2 };

class TZelkLinkLabel : public TZelkCustomCtrl, public IZelkAdView {
  Q_OBJECT

public:
  explicit TZelkLinkLabel(QWidget* Parent = nullptr);
  ~TZelkLinkLabel() override;

  // Properties. Setters compare first and act only on a real change.
  Qt::Alignment Alignment() const { return FAlignment; }  // AlignLeft (default), AlignRight, AlignHCenter
  void SetAlignment(Qt::Alignment Value);
  QColor FontColor() const;  // the normal text colour (palette WindowText)
  void SetFontColor(const QColor& Value);
  QColor OverColor() const { return FOverColor; }  // default black
  void SetOverColor(const QColor& Value);
  QColor DownColor() const { return FDownColor; }  // default black
  void SetDownColor(const QColor& Value);
  QPixmap Bitmap() const { return FBitmap; }  // default none
  void SetBitmap(const QPixmap& Value);
  int BmpLeft() const { return FBmpLeft; }  // default 5
  void SetBmpLeft(int Value);
  bool AutoBmpPos() const { return FAutoBmpPos; }  // default true
  void SetAutoBmpPos(bool Value);
  TZelkUnderLineType UnderLineType() const { return FUnderLineType; }  // stored; no effect on drawing
  void SetUnderLineType(TZelkUnderLineType Value);
  bool AutoSize() const { return FAutoSize; }  // default false
  void SetAutoSize(bool Value);
  QString LinkUrl() const { return FLinkUrl; }
  void SetLinkUrl(const QString& Value) { FLinkUrl = Value; }
  void SetUrlOpener(TUrlOpener Opener) { FUrlOpener = std::move(Opener); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& Value);

  bool Pressed() const { return FPressed; }
  bool MouseOver() const { return FMouseOver; }

  // IZelkAdView
  void SetAdItem(int Slot, const QString& Caption, const QString& LinkUrl, const QString& Hint, QObject* Icon) override;
  int GetAdItemCount() const override { return 1; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  // Raises the click event; what Enter does.
  virtual void KeyClick();
  void CaptionChanged() override;

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  void UpdateAutoSize();
  // The auto-size size when the label has the size Present now.
  QSize AutoSizeFor(const QSize& Present) const;
  QPoint GetBitmapPos() const;
  QPoint BitmapPosFor(const QSize& Size) const;
  bool GrowsToTheLeft() const;

  bool FAutoSize = false;
  QString FLinkUrl;
  TUrlOpener FUrlOpener = OpenInBrowser;
  QColor FOverColor{Qt::black};
  QPixmap FBitmap;  // masked: its bottom-left colour is transparent
  int FBmpLeft = 5;
  bool FAutoBmpPos = true;
  QColor FDownColor{Qt::black};
  TZelkUnderLineType FUnderLineType = ultAddUnderLine;
  Qt::Alignment FAlignment = Qt::AlignLeft;
  bool FPressed = false;
  bool FMouseOver = false;
  bool FInAutoSize = false;
};
