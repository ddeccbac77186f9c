#include "FieldMarks.h"

#include <QWidget>

void MarkInvalidField(QWidget* Field, const QString& Reason) {
  Field->setStyleSheet(QStringLiteral("%1 { border: 1px solid #d00000; background: #fff0f0; }")
                           .arg(QString::fromLatin1(Field->metaObject()->className())));
  Field->setToolTip(Reason);
}

void ClearFieldMark(QWidget* Field) {
  Field->setStyleSheet(QString());
  Field->setToolTip(QString());
}
