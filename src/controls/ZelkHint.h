#pragma once

// Balloon hints for the whole application.
//
// InstallBalloonHints() (call once from main(), after the QApplication exists)
// makes every tool tip of the application appear as a balloon: a rounded box
// with a pointer, the information icon, the application's title
// (QGuiApplication::applicationDisplayName()) as a bold heading, and the
// widget's tool-tip text below it, shown as plain text (ampersands as they are).
//
// The balloon belongs to the widget under the pointer that has a tool tip (a
// widget without one passes the request to its parent). At most one balloon
// exists: a new hint replaces the previous one. It hides when the pointer
// leaves that widget, on a click or key press, when the widget hides or goes
// away, and after a while; resting on the widget again shows it again.
//
// GUI thread only.

#include <QPointer>
#include <QString>

class QWidget;
class TZelkBalloon;

// The balloon's icon, numbered as the platform's tooltip icons.
enum TBalloonIcon { biNone = 0, biInfo = 1, biWarning = 2, biError = 3 };

// Installs the application-wide hint handler. Calling it again does nothing.
void InstallBalloonHints();

// Shows a balloon for Target (at the pointer when it lies on Target, else below
// Target's centre), replacing the balloon shown before. A null Target or an
// empty Text only removes the present balloon.
void ShowBalloonHint(QWidget* Target, TBalloonIcon Icon, const QString& Heading, const QString& Text);

// Removes the present balloon, if any.
void HideBalloonHint();

// The balloon shown now, or null.
TZelkBalloon* BalloonWindow();
