/*
 * Paints a symbolic link's icon as the icon of its target with a small emblem in the lower left
 * corner, through a QIcon engine that draws at whatever rectangle or pixmap size it is asked for.
 * ZelkLinkedIcon looks up the theme emblem and hands both icons to TLinkedIconEngine. Its paint
 * draws the base, sizes a square box from the rectangle, and puts the theme emblem there or, when
 * the theme has none, the arrow from PaintDrawnEmblem.
 */
#include "ZelkLinkEmblem.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// The emblem covers this share of the icon's edge, but never less than
// MinEmblemEdge pixels, so that it stays visible on a 16-pixel icon.
constexpr qreal EmblemShare = 0.4;
constexpr int MinEmblemEdge = 8;

// A white tile with a curved arrow pointing up and right.
void PaintDrawnEmblem(QPainter* Painter, const QRectF& Box) {
  const qreal Edge = Box.width();
  Painter->setPen(QPen(QColor(80, 80, 80), qMax(1.0, Edge / 12)));
  Painter->setBrush(Qt::white);
  // Insetting by half a pixel keeps a one-pixel outline inside the box instead of straddling its
  // edge.
  Painter->drawRoundedRect(Box.adjusted(0.5, 0.5, -0.5, -0.5), Edge / 6, Edge / 6);

  const QPointF Tip(Box.left() + Edge * 0.78, Box.top() + Edge * 0.25);
  QPainterPath Shaft;
  Shaft.moveTo(Box.left() + Edge * 0.25, Box.top() + Edge * 0.8);
  Shaft.quadTo(Box.left() + Edge * 0.25, Tip.y(), Tip.x() - Edge * 0.12, Tip.y());
  Painter->setPen(QPen(QColor(30, 30, 30), qMax(1.2, Edge / 7), Qt::SolidLine, Qt::RoundCap));
  Painter->setBrush(Qt::NoBrush);
  Painter->drawPath(Shaft);
  QPainterPath Head;
  Head.moveTo(Tip);
  Head.lineTo(Tip.x() - Edge * 0.28, Tip.y() - Edge * 0.2);
  Head.lineTo(Tip.x() - Edge * 0.28, Tip.y() + Edge * 0.2);
  Head.closeSubpath();
  Painter->setPen(Qt::NoPen);
  Painter->setBrush(QColor(30, 30, 30));
  Painter->drawPath(Head);
}

class TLinkedIconEngine : public QIconEngine {
public:
  TLinkedIconEngine(QIcon Base, QIcon Emblem) : FBase(std::move(Base)), FEmblem(std::move(Emblem)) {}

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    FBase.paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    // Example: a 16-pixel icon gives round(6.4) = 6, which is raised to 8; a 48-pixel icon gives
    // round(19.2) = 19.
    const int Edge = qMax(MinEmblemEdge, qRound(qMin(Rect.width(), Rect.height()) * EmblemShare));
    // Rect.bottom() is the last pixel row, so the +1 makes the box's last row fall on it rather
    // than one row below.
    const QRect Box(Rect.left(), Rect.bottom() - Edge + 1, Edge, Edge);
    if (!FEmblem.isNull()) {
      FEmblem.paint(Painter, Box, Qt::AlignCenter, Mode, State);
      return;
    }
    // save and restore keep the antialiasing hint, pens and brushes set for the drawn emblem from
    // leaking into the caller's painter.
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    PaintDrawnEmblem(Painter, Box);
    Painter->restore();
  }

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    QPixmap Pixmap(Size);
    // The transparent fill keeps whatever the base icon leaves uncovered see-through.
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    paint(&Painter, QRect(QPoint(), Size), Mode, State);
    return Pixmap;
  }

  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override { return Size; }

  QIconEngine* clone() const override { return new TLinkedIconEngine(FBase, FEmblem); }

private:
  QIcon FBase;
  QIcon FEmblem;
};

}  // namespace

QIcon ZelkLinkedIcon(const QIcon& Base) {
  const QString EmblemName = QStringLiteral("emblem-symbolic-link");
  const QIcon Emblem = QIcon::hasThemeIcon(EmblemName) ? QIcon::fromTheme(EmblemName) : QIcon();
  return QIcon(new TLinkedIconEngine(Base, Emblem));
}
