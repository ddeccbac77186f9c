#pragma once
// Painting of the results list's items in the list view: the picture above
// the text in the icon and thumbnail styles, and the name with its type and
// size beside the picture in the tile style.

#include <QStyledItemDelegate>

class TZelkResultsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum TLayout { dlRow, dlIconAbove, dlTile };

    using QStyledItemDelegate::QStyledItemDelegate;

    void SetLayout(TLayout layout) { FLayout = layout; }
    TLayout Layout() const { return FLayout; }
    // The cell every item fills in the icon, thumbnail and tile layouts.
    void SetCellSize(const QSize& size) { FCellSize = size; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TLayout FLayout = dlRow;
    QSize FCellSize;
};
