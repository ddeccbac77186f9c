#include "FormAbout.h"

#include "ClickableImage.h"
#include "ZelkRtlUtils.h"
#include "weblink/ZelkWebUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace {

// "微软雅黑", 16 pixels high, with the Chinese stand-ins where it is missing.
QFont TitleFont() {
  QFont Font = ZelkChineseFont(QApplication::font());
  Font.setPixelSize(16);
  return Font;
}

// The window the box is placed over when it has no owner: the active window,
// else the program's visible main window.
QWidget* MainWindowForPlacement() {
  if (QWidget* Active = QApplication::activeWindow()) return Active;
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->isVisible() && qobject_cast<QMainWindow*>(Top) != nullptr) return Top;
  return nullptr;
}

}  // namespace

TForm_About::TForm_About(QWidget* Owner, const QString& HomePageUrl, TUrlOpener UrlOpener)
    : TZelkForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FUrlOpener(std::move(UrlOpener)) {
  // The form as designed; FormCreate then finishes it.
  setWindowTitle(QStringLiteral("关于"));
  setFixedSize(356, 198);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  Label_Title = new QLabel(QStringLiteral("ZelkZarvo文件搜索"), this);
  Label_Title->setTextFormat(Qt::PlainText);
  Label_Title->setGeometry(32, 16, 145, 21);
  Label_Title->setFont(TitleFont());

  auto* Image = new TClickableImage(this);
  Image->setGeometry(32, 56, 32, 32);
  Image->setToolTip(HomePageUrl);
  Image->setCursor(Qt::PointingHandCursor);
  connect(Image, &TClickableImage::Clicked, this, [this] { Image_ZelkwareClick(); });
  Image_Zelkware = Image;

  Label_Copyright = new QLabel(QStringLiteral("Copyright © 2026 Zelk工作室  保留所有权利"), this);
  Label_Copyright->setTextFormat(Qt::PlainText);
  Label_Copyright->setGeometry(88, 144, 239, 13);

  Btn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
  Btn_OK->setGeometry(256, 168, 89, 22);
  Btn_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  Btn_OK->setDefault(true);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  Btn_OK->setFocus();

  FormCreate();
}

void TForm_About::FormCreate() {
  Label_Title->setText(QGuiApplication::applicationDisplayName());

  // The picture is decoration: whatever goes wrong leaves the 32 x 32 space empty.
  const QPixmap Picture = LoadGifResource(QStringLiteral("imgzelkware"));
  if (!Picture.isNull()) {
    Image_Zelkware->setPixmap(Picture);
    Image_Zelkware->resize(Picture.size());
  }

  QFont TitleFont = Label_Title->font();
  TitleFont.setBold(true);
  TitleFont.setUnderline(true);
  Label_Title->setFont(TitleFont);
  // The labels size themselves to their text.
  Label_Title->adjustSize();
  Label_Copyright->adjustSize();

  // The copyright line ends where the button ends, however long its text.
  Label_Copyright->move(Btn_OK->x() + Btn_OK->width() - Label_Copyright->width(), Label_Copyright->y());
}

void TForm_About::Image_ZelkwareClick() { OpenURL(Image_Zelkware->toolTip(), FUrlOpener); }

void TForm_About::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    Btn_OK->click();
    Event->accept();
    return;
  }
  TZelkForm::keyPressEvent(Event);
}

bool ShowAboutBox(const QString& HomePageUrl, TUrlOpener UrlOpener, QWidget* Owner) {
  TForm_About Form(Owner != nullptr ? Owner->window() : MainWindowForPlacement(), HomePageUrl, std::move(UrlOpener));
  return Form.exec() == QDialog::Accepted;
}
