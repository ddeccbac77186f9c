#include "weblink/ZelkWebUtils.h"
#include "weblink/ZelkWebUrl.h"

#include <QDesktopServices>

namespace {

// Blanks and control characters have no place inside an address; a browser
// or launcher could split or misread one that holds them.
bool HasBlankOrControl(const QString& Text) {
  for (const QChar C : Text) {
    if (C.isSpace() || C.category() == QChar::Other_Control || C.category() == QChar::Other_Format) return true;
  }
  return false;
}

}  // namespace

QUrl WebUrlToOpen(const QString& Url) {
  const QString Text = Url.trimmed();
  if (Text.isEmpty() || HasBlankOrControl(Text)) return {};
  const QUrl Parsed(Text, QUrl::StrictMode);
  if (!IsWebUrl(Parsed)) return {};
  return Parsed;
}

bool OpenInBrowser(const QUrl& Url) { return QDesktopServices::openUrl(Url); }

void OpenURL(const QString& Url, const TUrlOpener& Opener) {
  const QUrl Target = WebUrlToOpen(Url);
  if (Target.isEmpty() || !Opener) return;
  Opener(Target);  // a failed launch is not reported
}
