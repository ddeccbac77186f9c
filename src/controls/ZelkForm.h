#pragma once

// TZelkForm: a dialog base class whose font is the system's menu font with a
// simplified-Chinese family first ("微软雅黑", then WenQuanYi Micro Hei, then the
// menu font's own family). Child widgets that follow their parent's font
// follow it; a widget with a font of its own keeps it. The font is set once, in
// the constructor; later changes by the dialog's own code win.
//
// ZelkChineseFont() gives any font the same family order, for fonts that must
// show Chinese text (the main window's "微软雅黑" font, for example).

#include <QDialog>
#include <QFont>

// Font with the families "微软雅黑", "Microsoft YaHei", "WenQuanYi Micro Hei",
// then Base's own families; size, weight and style are Base's.
QFont ZelkChineseFont(const QFont& Base);

class TZelkForm : public QDialog {
  Q_OBJECT

public:
  explicit TZelkForm(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});

  // The system's menu font with the Chinese families.
  static QFont MenuFont();
};
