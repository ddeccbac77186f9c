#include "ZelkResultsDelegate.h"

#include "ZelkResultsModel.h"


void TZelkResultsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    switch (FLayout) {
    case dlRow:
        break;
    case dlIconAbove:
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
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

QSize TZelkResultsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (FLayout != dlRow && FCellSize.isValid())
        return FCellSize;
    return QStyledItemDelegate::sizeHint(option, index);
}
