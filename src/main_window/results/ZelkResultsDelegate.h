#pragma once
// Painting of the results list's items in the list view: the name beside a
// small icon in the small icon and list styles, the picture above the text in
// the icon and thumbnail styles, and the name with its type and size beside
// the picture in the tile style.
//
// Every item fills the same cell (SetCellSize), whatever its name: the list
// view sizes all items as the first one (uniform sizes), so a hint taken from
// a short first name would cut every other name to its width. Long names are
// elided in the middle in the one-line styles, keeping the extension. In the
// picture-above styles the picture keeps a margin from the top of the cell
// and takes the whole icon box whatever its shape, so that the labels of a
// row start on one line.

#include <QStyledItemDelegate>

class TZelkResultsDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  enum TLayout { dlRow, dlIconAbove, dlTile };
  // Space above the picture in the picture-above layouts.
  static constexpr int IconTopMargin = 6;

  using QStyledItemDelegate::QStyledItemDelegate;

  void SetLayout(TLayout Layout) { FLayout = Layout; }
  TLayout Layout() const { return FLayout; }
  // The cell every item fills.
  void SetCellSize(const QSize& Size) { FCellSize = Size; }
  QSize CellSize() const { return FCellSize; }

  // The option an item is painted with, from the view's option for it;
  // the style's SE_ItemViewItemDecoration / SE_ItemViewItemText rectangles
  // of it are where the picture and the label go.
  QStyleOptionViewItem ItemOption(const QStyleOptionViewItem& ViewOption, const QModelIndex& Index) const;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
  QStyleOptionViewItem PaintedArea(const QStyleOptionViewItem& Option) const;

  TLayout FLayout = dlRow;
  QSize FCellSize;
};
