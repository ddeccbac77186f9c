#pragma once

// TZelkWinPanel: a collapsible panel made of a painted title bar across its top
// and a framed content area below it that holds child widgets.
//
// Geometry (panel coordinates):
//   title bar              (0, 0) .. (Width, TitleHeight)
//   content area           (0, TitleHeight) .. (Width, Height)
//   inner content rect     the content area inset by AroundBorder on all sides
//                          (ContentRect())
//   open height            TitleHeight + ContentHeight
//   closed height          TitleHeight + 1 (one row of the content area shows)
//
// Putting children in the content area: make them direct children of the panel
// and place them in panel coordinates below the title bar (for example at
// (9, 25) for a title 20 pixels high), or give the panel a layout whose
// contents margins are ContentMargins(). The panel does not move or size its
// children. Children inherit ContentFont (the panel's own font).
//
// Height: the panel owns its height. It sets it with setFixedHeight(), so it
// works both inside a QVBoxLayout (the column closes up or opens up as the
// panel's height changes) and placed by hand; the width is free.
//
// Toggling: a left click on the title bar, or Space / Enter while the panel has
// focus, closes an open panel and opens a closed one, deciding by what the user
// sees: |Height - TitleHeight| >= 5 counts as open. Writing PanelStatus opens
// or closes it too (the same value again does nothing). Each change ends in one
// stable state and fires OnPanelOpenedClosed once, with the state reached.
// While a panel is closed its children are hidden (so Tab cannot reach them);
// opening gives each child back the visibility it had.
//
// Animation: with AnimateEffect on, the height changes in a few steps, the
// first a fifth of ContentHeight, each further one 5 pixels smaller, down to a
// tenth (at least one pixel). Each step lasts one display frame plus
// ScrollDelay milliseconds and is driven by a timer, so the window repaints
// between steps and no nested event loop runs. While animating, a picture of
// the content slides under the title bar; title clicks, Space and Enter are
// ignored. Writing PanelStatus during an animation first finishes it.
//
// Painting: the title bar is TitleColor, or TitleImageOpened / TitleImageClosed
// stretched over it (the colour of a picture's bottom-left pixel is
// transparent, and the parent's surface shows there); a chevron button on the
// right (up when open, down when closed, lighter while the pointer is over the
// title bar); the caption in TitleFont / TitleFontColor at x = 2, vertically
// centred, ampersands drawn literally. The content area is framed AroundBorder
// pixels wide in AroundBorderColor and filled with ContentColor (or
// ContentImage stretched over the inner rect). With focus the title bar gets a
// dotted focus frame. The pointer is a hand over the title bar.
//
// GUI thread only.

#include <functional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QTimer;

enum TPanelStatus { dtOpened = 0, dtClosed = 1 };

class TZelkWinPanel : public QWidget {
  Q_OBJECT

public:
  using TOnPanelOpenedClosed = std::function<void(TZelkWinPanel* Sender, TPanelStatus ScrollDirection)>;

  explicit TZelkWinPanel(QWidget* Parent = nullptr);
  ~TZelkWinPanel() override;

  // Properties. Setters compare first and act only on a real change.
  QColor AroundBorderColor() const { return FAroundBorderColor; }  // default black
  void SetAroundBorderColor(const QColor& Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  int ScrollDelay() const { return FScrollDelay; }  // ms added to each animation step; default 0
  void SetScrollDelay(int Value);
  int TitleHeight() const { return FTitleHeight; }  // default 20; the height is not changed
  void SetTitleHeight(int Value);
  int ContentHeight() const { return FContentHeight; }  // default 0; negative counts as 0
  // Stores the value and makes the height TitleHeight + ContentHeight, in
  // either state (PanelStatus does not change; children hidden by closing
  // show again, since the content area shows).
  void SetContentHeight(int Value);
  int AroundBorder() const { return FAroundBorder; }  // frame width in pixels; default 1
  void SetAroundBorder(int Value);
  QColor TitleColor() const { return FTitleColor; }  // default clHotLight()
  void SetTitleColor(const QColor& Value);
  QColor ContentColor() const { return FContentColor; }  // default black
  void SetContentColor(const QColor& Value);
  QFont TitleFont() const { return FTitleFont; }  // default: application font, bold
  void SetTitleFont(const QFont& Value);
  QColor TitleFontColor() const { return FTitleFontColor; }  // default white
  void SetTitleFontColor(const QColor& Value);
  QFont ContentFont() const { return FContentFont; }  // also the panel's font()
  void SetContentFont(const QFont& Value);
  bool AnimateEffect() const { return FAnimateEffect; }  // default false
  void SetAnimateEffect(bool Value);
  QPixmap TitleImageOpened() const { return FTitleImageOpened; }
  void SetTitleImageOpened(const QPixmap& Value);
  QPixmap TitleImageClosed() const { return FTitleImageClosed; }
  void SetTitleImageClosed(const QPixmap& Value);
  QPixmap ContentImage() const { return FContentImage; }
  void SetContentImage(const QPixmap& Value);
  TPanelStatus PanelStatus() const { return FPanelStatus; }  // default dtOpened
  void SetPanelStatus(TPanelStatus Value);

  bool Animating() const { return FAnimating; }
  QRect TitleRect() const;
  QRect ContentRect() const;        // inner content rectangle
  QMargins ContentMargins() const;  // for a layout set on the panel

  // The system's hot-track colour, the default TitleColor.
  static QColor clHotLight();

  // The heights an animation passes through, without the final height.
  // Closing ends at TitleHeight + 1, opening at TitleHeight + ContentHeight.
  static std::vector<int> AnimationHeights(int TitleHeight, int ContentHeight, int StartHeight, TPanelStatus Target);

  QSize sizeHint() const override;

  TOnPanelOpenedClosed OnPanelOpenedClosed;
  // Fired after every size change of the panel, with the panel.
  std::function<void(QWidget* Sender)> OnResize;

protected:
  virtual void DoPanelOpenedClosed(TPanelStatus Status);
  void ChangePanelStatus(TPanelStatus Status);

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ToggleByGeometry();
  void AnimationStep();
  void FinishAnimation();
  void SetPanelHeight(int Value);
  void UpdateHover(const QPoint& Pos);
  int StepInterval() const;
  void HideChildren();
  void RestoreChildren();

  QColor FAroundBorderColor{Qt::black};
  QString FCaption;
  int FScrollDelay = 0;
  int FTitleHeight = 20;
  int FContentHeight = 0;
  int FAroundBorder = 1;
  QColor FTitleColor;
  QColor FContentColor{Qt::black};
  QFont FTitleFont;
  QColor FTitleFontColor{Qt::white};
  QFont FContentFont;
  bool FAnimateEffect = false;
  bool FAnimating = false;
  QPixmap FTitleImageOpened;
  QPixmap FTitleImageClosed;
  QPixmap FContentImage;
  QPixmap FContentSnapshot;  // the content area as last seen before closing
  TPanelStatus FPanelStatus = dtOpened;
  bool FHover = false;  // pointer over the title bar
  bool FShownOnce = false;

  // The running animation.
  QTimer* FAnimationTimer = nullptr;
  std::vector<int> FAnimationHeights;
  std::size_t FAnimationIndex = 0;
  TPanelStatus FAnimationTarget = dtOpened;
  // Children hidden by closing, shown again by the next opening.
  std::vector<QPointer<QWidget>> FChildrenToRestore;
};
