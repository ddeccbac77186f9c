/*
 * Sets up how each results item is painted for the chosen layout and gives every item one fixed
 * cell size. initStyleOption adjusts the style option per layout, and PaintedArea moves the top
 * down in the picture-above layout. paint and ItemOption both go through PaintedArea, so
 * rectangles computed from ItemOption match what is painted.
 */
#include "ZelkResultsDelegate.h"

#include "ZelkResultsModel.h"

void TZelkResultsDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const {
  // Read before the base call, which may replace decorationSize with the icon's own size.
  const QSize IconBox = Option->decorationSize;  // the view's icon size
  QStyledItemDelegate::initStyleOption(Option, Index);
  switch (FLayout) {
    case dlRow: Option->textElideMode = Qt::ElideMiddle; break;
    case dlIconAbove:
      Option->decorationPosition = QStyleOptionViewItem::Top;
      Option->decorationAlignment = Qt::AlignHCenter | Qt::AlignBottom;
      // A wide thumbnail is as high a box as a square one: the label
      // below it starts where every other label of the row starts.
      Option->decorationSize = IconBox;
      Option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
      Option->features |= QStyleOptionViewItem::WrapText;
      Option->textElideMode = Qt::ElideRight;
      break;
    case dlTile:
      Option->decorationPosition = QStyleOptionViewItem::Left;
      Option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      Option->features |= QStyleOptionViewItem::WrapText;
      // The style breaks lines only at line separators.
      Option->text = Index.data(TZelkResultsModel::TileTextRole).toString().replace(u'\n', QChar::LineSeparator);
      break;
  }
}

QStyleOptionViewItem TZelkResultsDelegate::PaintedArea(const QStyleOptionViewItem& Option) const {
  QStyleOptionViewItem Area = Option;
  // Shifting the top keeps IconTopMargin free above the picture; the row and tile layouts use the
  // view's rectangle unchanged.
  if (FLayout == dlIconAbove) Area.rect.setTop(Area.rect.top() + IconTopMargin);
  return Area;
}

QStyleOptionViewItem TZelkResultsDelegate::ItemOption(const QStyleOptionViewItem& ViewOption,
                                                      const QModelIndex& Index) const {
  QStyleOptionViewItem Option = PaintedArea(ViewOption);
  initStyleOption(&Option, Index);
  return Option;
}

void TZelkResultsDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
  QStyledItemDelegate::paint(Painter, PaintedArea(Option), Index);
}

QSize TZelkResultsDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // A valid cell size overrides every per-item hint; the default, invalid QSize falls back to the
  // style's hint.
  if (FCellSize.isValid()) return FCellSize;
  return QStyledItemDelegate::sizeHint(Option, Index);
}

#include "moc_ZelkResultsDelegate.cpp"
