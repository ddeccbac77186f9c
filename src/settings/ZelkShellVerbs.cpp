#include "ZelkShellVerbs.h"

#include <QRegularExpression>

QString CaptionWithoutAccessKey(const QString& Caption) {
  // A trailing "(&X)" goes as a whole, as menus without access keys show it.
  static const QRegularExpression TrailingMark(QStringLiteral("\\(&[^&)]\\)$"));
  QString Text = Caption;
  Text.remove(TrailingMark);
  QString Result;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    if (Text[I] == u'&') {
      if (I + 1 < Text.size() && Text[I + 1] == u'&') {
        Result += u'&';
        ++I;
      }
      continue;
    }
    Result += Text[I];
  }
  return Result;
}
