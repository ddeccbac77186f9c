#pragma once

// The About box: the program's title with its version, the home-page picture
// (a link to the home page), a copyright line and one OK button.

#include "controls/ZelkForm.h"
#include "weblink/ZelkWebUtils.h"

#include <QString>

class QLabel;
class QPushButton;

// The form's font is the menu font of TZelkForm; the title has a font of its own.
class TForm_About : public TZelkForm {
public:
  // HomePageUrl becomes the picture's tooltip and the address that clicking
  // the picture opens with UrlOpener. Owner only places the box; the caller
  // owns it.
  TForm_About(QWidget* Owner, const QString& HomePageUrl, TUrlOpener UrlOpener);

  // The form's controls, owned by the form.
  QLabel* Label_Title;
  QLabel* Image_Zelkware;
  QLabel* Label_Copyright;
  QPushButton* Btn_OK;

protected:
  // Esc presses Btn_OK, the cancel button, which closes with the OK result.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void FormCreate();
  void Image_ZelkwareClick();

  TUrlOpener FUrlOpener;
};

// Shows the About box modally, centred over Owner or, without one, over the
// program's main window. Returns true when it was closed with its OK button
// (Enter and Esc press it), false when it was closed otherwise (the title
// bar's close button).
bool ShowAboutBox(const QString& HomePageUrl, TUrlOpener UrlOpener, QWidget* Owner = nullptr);
