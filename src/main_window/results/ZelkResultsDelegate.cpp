#include "ZelkResultsDelegate.h"

#include "ZelkResultsModel.h"

void TZelkResultsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    const QSize iconBox = option->decorationSize;  // the view's icon size
    QStyledItemDelegate::initStyleOption(option, index);
    switch (FLayout) {
    case dlRow:
        option->textElideMode = Qt::ElideMiddle;
        break;
    case dlIconAbove:
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignBottom;
        // A wide thumbnail is as high a box as a square one: the label
        // below it starts where every other label of the row starts.
        option->decorationSize = iconBox;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
        break;
    case dlTile:
        option->decorationPosition = QStyleOptionViewItem::Left;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option->features |= QStyleOptionViewItem::WrapText;
        // The style breaks lines only at line separators.
        option->text = index.data(TZelkResultsModel::TileTextRole).toString().replace(u'\n', QChar::LineSeparator);
        break;
    }
}

QStyleOptionViewItem TZelkResultsDelegate::PaintedArea(const QStyleOptionViewItem& option) const
{
    QStyleOptionViewItem area = option;
    if (FLayout == dlIconAbove)
        area.rect.setTop(area.rect.top() + IconTopMargin);
    return area;
}

QStyleOptionViewItem TZelkResultsDelegate::ItemOption(const QStyleOptionViewItem& viewOption,
                                                      const QModelIndex& index) const
{
    QStyleOptionViewItem option = PaintedArea(viewOption);
    initStyleOption(&option, index);
    return option;
}

void TZelkResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, PaintedArea(option), index);
}

QSize TZelkResultsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (FCellSize.isValid())
        return FCellSize;
    return QStyledItemDelegate::sizeHint(option, index);
}
