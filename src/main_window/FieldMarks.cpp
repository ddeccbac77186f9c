#include "FieldMarks.h"

#include <QVariant>
#include <QWidget>

namespace {

// The tooltip a field had before it was marked, given back with the correction.
constexpr char HintProperty[] = "zelkHintBeforeMark";

}  // namespace

void MarkInvalidField(QWidget* Field, const QString& Reason) {
  if (!Field->property(HintProperty).isValid()) Field->setProperty(HintProperty, Field->toolTip());
  Field->setStyleSheet(QStringLiteral("%1 { border: 1px solid #d00000; background: #fff0f0; }")
                           .arg(QString::fromLatin1(Field->metaObject()->className())));
  Field->setToolTip(Reason);
}

void ClearFieldMark(QWidget* Field) {
  const QVariant Hint = Field->property(HintProperty);
  if (!Hint.isValid()) return;  // not marked
  Field->setStyleSheet(QString());
  Field->setToolTip(Hint.toString());
  Field->setProperty(HintProperty, QVariant());
}
