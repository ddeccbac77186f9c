/*
 * Builds a font listing fixed Chinese families first, then Base's own families without duplicates.
 * TZelkForm applies this to the menu font when it is constructed.
 */
#include "controls/ZelkForm.h"

#include <QApplication>

QFont ZelkChineseFont(const QFont& Base) {
  QStringList Families{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                       QStringLiteral("WenQuanYi Micro Hei")};
  for (const QString& Family : Base.families()) {
    if (!Families.contains(Family)) Families << Family;
  }
  // Also covers a Base whose family() does not appear in families().
  if (!Families.contains(Base.family())) Families << Base.family();
  QFont Font = Base;
  Font.setFamilies(Families);
  return Font;
}

QFont TZelkForm::MenuFont() { return ZelkChineseFont(QApplication::font("QMenu")); }

TZelkForm::TZelkForm(QWidget* Parent, Qt::WindowFlags Flags) : QDialog(Parent, Flags) { setFont(MenuFont()); }

#include "moc_ZelkForm.cpp"
