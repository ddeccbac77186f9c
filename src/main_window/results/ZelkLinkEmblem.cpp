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
void PaintDrawnEmblem(QPainter* painter, const QRectF& box)
{
    const qreal edge = box.width();
    painter->setPen(QPen(QColor(80, 80, 80), qMax(1.0, edge / 12)));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), edge / 6, edge / 6);

    const QPointF tip(box.left() + edge * 0.78, box.top() + edge * 0.25);
    QPainterPath shaft;
    shaft.moveTo(box.left() + edge * 0.25, box.top() + edge * 0.8);
    shaft.quadTo(box.left() + edge * 0.25, tip.y(), tip.x() - edge * 0.12, tip.y());
    painter->setPen(QPen(QColor(30, 30, 30), qMax(1.2, edge / 7), Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shaft);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() - edge * 0.28, tip.y() - edge * 0.2);
    head.lineTo(tip.x() - edge * 0.28, tip.y() + edge * 0.2);
    head.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(30, 30, 30));
    painter->drawPath(head);
}

class TLinkedIconEngine : public QIconEngine {
public:
    TLinkedIconEngine(QIcon base, QIcon emblem)
        : FBase(std::move(base))
        , FEmblem(std::move(emblem))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        FBase.paint(painter, rect, Qt::AlignCenter, mode, state);
        const int edge = qMax(MinEmblemEdge, qRound(qMin(rect.width(), rect.height()) * EmblemShare));
        const QRect box(rect.left(), rect.bottom() - edge + 1, edge, edge);
        if (!FEmblem.isNull()) {
            FEmblem.paint(painter, box, Qt::AlignCenter, mode, state);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        PaintDrawnEmblem(painter, box);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new TLinkedIconEngine(FBase, FEmblem); }

private:
    QIcon FBase;
    QIcon FEmblem;
};

} // namespace

QIcon ZelkLinkedIcon(const QIcon& base)
{
    const QString emblemName = QStringLiteral("emblem-symbolic-link");
    const QIcon emblem = QIcon::hasThemeIcon(emblemName) ? QIcon::fromTheme(emblemName) : QIcon();
    return QIcon(new TLinkedIconEngine(base, emblem));
}
