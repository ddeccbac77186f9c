#pragma once
// The one test of what counts as a web address: an absolute http or https URL
// with a host. Used for the ad request and for every link the program opens.

#include <QLatin1String>
#include <QString>
#include <QUrl>

inline bool IsWebUrl(const QUrl& Url) {
  const QString Scheme = Url.scheme();  // QUrl keeps schemes in lower case
  return Url.isValid() && !Url.isRelative() && !Url.host().isEmpty() &&
         (Scheme == QLatin1String("http") || Scheme == QLatin1String("https"));
}
