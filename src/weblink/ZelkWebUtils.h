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

// Hands a checked address to the browser; answers whether that worked.
using TUrlOpener = std::function<bool(const QUrl&)>;

// Opens Url in the browser when it is an acceptable web address.
void OpenURL(const QString& Url);

// The address OpenURL would open, or an empty QUrl when it opens nothing.
QUrl WebUrlToOpen(const QString& Url);

// Replaces the opener (the default is QDesktopServices::openUrl) and returns
// the one in use before. An empty function restores the default. For tests.
TUrlOpener SetUrlOpener(TUrlOpener Opener);
