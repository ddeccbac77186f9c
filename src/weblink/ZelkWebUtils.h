#pragma once

// Opening web addresses in the user's browser. Every link of the program goes
// through OpenURL: the hyperlink label, the home-page picture and menu item,
// the About box.
//
// Only a well-formed absolute http or https address with a host is opened, so
// a link that comes from the network can never start a program or open a local
// file (file:, javascript:, data:, mailto:, relative and malformed addresses
// open nothing). Surrounding blanks are ignored. There is no length limit.
// Non-ASCII letters (Chinese paths, queries, host names) reach the browser as
// the same text; the opener gets them in a QUrl, which encodes them as the web
// requires. Nothing is reported: a refused address or a failed launch opens
// nothing, silently.
//
// GUI thread only.

#include <functional>

#include <QString>
#include <QUrl>

// Hands a checked address to the browser; answers whether that worked. The
// controls that open links take one, so that tests can give their own.
using TUrlOpener = std::function<bool(const QUrl&)>;

// The user's browser (QDesktopServices::openUrl).
bool OpenInBrowser(const QUrl& Url);

// Hands Url to Opener when it is an acceptable web address; an empty Opener
// opens nothing.
void OpenURL(const QString& Url, const TUrlOpener& Opener = OpenInBrowser);

// The address OpenURL would open, or an empty QUrl when it opens nothing.
QUrl WebUrlToOpen(const QString& Url);
