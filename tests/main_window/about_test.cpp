// The About box and the resource helpers that load the program's pictures.

#include "main_window/FormAbout.h"
#include "main_window/ZelkRtlUtils.h"
#include "weblink/ZelkWebUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString kHomePage = QStringLiteral("https://zelkstudio.example/");
const QString kAppTitle = QStringLiteral("ZelkZarvo文件搜索 V2.32");

// Runs Action on the About box once ShowAboutBox has put it up modally.
void WhenAboutBoxShows(std::function<void(TForm_About*)> Action) {
  auto* Poll = new QTimer(qApp);
  QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
    auto* Form = dynamic_cast<TForm_About*>(QApplication::activeModalWidget());
    if (Form == nullptr || !Form->isVisible()) return;
    Poll->deleteLater();
    Poll->stop();
    Action(Form);
  });
  Poll->start(10);
}

// An opener in place of the browser that notes each address.
class TRecordingOpener {
public:
  TUrlOpener Opener() {
    return [this](const QUrl& Url) {
      Opened << Url.toString();
      return true;
    };
  }

  QStringList Opened;
};

QImage BitmapImage(const QString& Name) {
  return LoadBitmapResource(Name).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QGuiApplication::setApplicationDisplayName(kAppTitle); }

  // No test opens an address but the one about the picture: the boxes of the
  // others note what they would open, and cleanupTestCase checks there was none.
  void cleanupTestCase() { QCOMPARE(FStray.Opened, QStringList{}); }

  void formLayout() {
    TForm_About Form(nullptr, kHomePage, FStray.Opener());
    QCOMPARE(Form.size(), QSize(356, 198));
    QCOMPARE(Form.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(Form.Btn_OK->geometry(), QRect(256, 168, 89, 22));
    QCOMPARE(Form.Btn_OK->text(), QStringLiteral("确定(&O)"));
    QVERIFY(Form.Btn_OK->isDefault());

    // The picture control takes the size of the loaded picture.
    QCOMPARE(Form.Image_Zelkware->geometry(), QRect(32, 56, 180, 80));
    QVERIFY(!Form.Image_Zelkware->pixmap().isNull());
    QCOMPARE(Form.Image_Zelkware->toolTip(), kHomePage);

    // The copyright line ends at the button's right edge and keeps its row.
    const QRect Copyright = Form.Label_Copyright->geometry();
    QCOMPARE(Copyright.x() + Copyright.width(), 345);
    QCOMPARE(Copyright.y(), 144);
    QVERIFY(Copyright.width() >= Form.Label_Copyright->sizeHint().width());

    // The form's menu font reaches the copyright line; the title has its own.
    QCOMPARE(Form.Label_Copyright->font(), TZelkForm::MenuFont());
    QCOMPARE(Form.Label_Title->font().families().value(0), QStringLiteral("微软雅黑"));
    QCOMPARE(Form.Label_Title->font().pixelSize(), 16);
  }

  void titleIsTheApplicationTitleBoldUnderlined() {
    TForm_About Form(nullptr, kHomePage, FStray.Opener());
    QCOMPARE(Form.Label_Title->text(), kAppTitle);
    QVERIFY(Form.Label_Title->font().bold());
    QVERIFY(Form.Label_Title->font().underline());
    QCOMPARE(Form.Label_Title->pos(), QPoint(32, 16));
    // Sized to the whole text, wider than the design-time caption's 145.
    QVERIFY(Form.Label_Title->width() >= Form.Label_Title->sizeHint().width());
  }

  void showAboutBoxResult_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Enter") << 0 << true;
    QTest::newRow("Esc") << 1 << true;
    QTest::newRow("OK clicked") << 2 << true;
    QTest::newRow("title bar close") << 3 << false;
  }

  void showAboutBoxResult() {
    QFETCH(int, how);
    QFETCH(bool, expected);
    bool OnlyButtonFocused = false;
    WhenAboutBoxShows([&](TForm_About* Form) {
      OnlyButtonFocused = Form->focusWidget() == Form->Btn_OK;
      QWidget* Target = Form->focusWidget() != nullptr ? Form->focusWidget() : Form;
      switch (how) {
        case 0: QTest::keyClick(Target, Qt::Key_Return); break;
        case 1: QTest::keyClick(Target, Qt::Key_Escape); break;
        case 2: QTest::mouseClick(Form->Btn_OK, Qt::LeftButton); break;
        default: Form->close(); break;
      }
    });
    QCOMPARE(ShowAboutBox(kHomePage, FStray.Opener()), expected);
    QVERIFY(OnlyButtonFocused);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void placedOverItsOwner() {
    QMainWindow owner;
    owner.setGeometry(60, 40, 620, 460);  // inside the 800 x 600 offscreen screen
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QPoint offset;
    WhenAboutBoxShows([&](TForm_About* Form) {
      offset = Form->frameGeometry().center() - owner.frameGeometry().center();
      Form->Btn_OK->click();
    });
    QVERIFY(ShowAboutBox(kHomePage, FStray.Opener(), &owner));
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
  }

  void clickingThePictureOpensTheHomePage() {
    TRecordingOpener Browser;
    TForm_About Form(nullptr, kHomePage, Browser.Opener());
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));

    QTest::mouseClick(Form.Image_Zelkware, Qt::RightButton);
    QVERIFY(Browser.Opened.isEmpty());
    QTest::mouseClick(Form.Image_Zelkware, Qt::LeftButton, {}, QPoint(90, 40));
    QCOMPARE(Browser.Opened, QStringList{kHomePage});
  }

  void loadResourceStream() {
    // Appends at the stream's position and leaves what was there.
    QBuffer Stream;
    QVERIFY(Stream.open(QIODevice::ReadWrite));
    Stream.write("ab");
    QVERIFY(LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &Stream));
    const QByteArray Bytes = Stream.data();
    QVERIFY(Bytes.startsWith("abGIF89a"));

    QBuffer Gif;
    Gif.setData(Bytes.mid(2));
    QVERIFY(Gif.open(QIODevice::ReadOnly));
    QCOMPARE(QImageReader(&Gif, "GIF").read().size(), QSize(180, 80));
  }

  void loadResourceStreamFailsQuietly_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("missing name") << "GIFIMAGE"
                                  << "nosuchpicture";
    QTest::newRow("wrong type") << "BITMAP"
                                << "imgzelkware";
    QTest::newRow("empty name") << "GIFIMAGE"
                                << "";
    QTest::newRow("empty type") << ""
                                << "imgzelkware";
  }

  void loadResourceStreamFailsQuietly() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    QBuffer Stream;
    QVERIFY(Stream.open(QIODevice::ReadWrite));
    QVERIFY(!LoadResourceStream(type, name, &Stream));
    QCOMPARE(Stream.size(), 0);
  }

  void loadResourceStreamNeedsAWritableStream() {
    QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), nullptr));
    QBuffer Closed;
    QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &Closed));
    QByteArray Data;
    QBuffer ReadOnly(&Data);
    QVERIFY(ReadOnly.open(QIODevice::ReadOnly));
    QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &ReadOnly));
    QVERIFY(Data.isEmpty());
  }

  void titleBitmaps_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<int>("whiteColumns");
    // winpanelimg1: white over the left half, then shading to pale blue.
    QTest::newRow("winpanelimg1") << "winpanelimg1" << QColor(255, 255, 255) << QColor(198, 211, 247) << 92;
    // winpanelimg2: blue shading to a lighter blue.
    QTest::newRow("WINPANELIMG2") << "WINPANELIMG2" << QColor(5, 76, 184) << QColor(37, 91, 203) << 0;
  }

  void titleBitmaps() {
    QFETCH(QString, name);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(int, whiteColumns);
    const QImage Image = BitmapImage(name);
    QCOMPARE(Image.size(), QSize(185, 26));
    QCOMPARE(Image.pixelColor(2, 13), left);
    QCOMPARE(Image.pixelColor(184, 13), right);
    for (int X = 0; X < whiteColumns; ++X) QCOMPARE(Image.pixelColor(X, 13), QColor(Qt::white));

    // A horizontal shade: each column one colour, each channel moving
    // steadily from the left colour towards the right one.
    const auto TowardsRight = [&](int A, int B, int L, int R) { return L <= R ? A <= B : A >= B; };
    for (int X = 2; X < 184; ++X) {
      const QColor Here = Image.pixelColor(X, 13);
      const QColor Next = Image.pixelColor(X + 1, 13);
      QVERIFY(TowardsRight(Here.red(), Next.red(), left.red(), right.red()));
      QVERIFY(TowardsRight(Here.green(), Next.green(), left.green(), right.green()));
      QVERIFY(TowardsRight(Here.blue(), Next.blue(), left.blue(), right.blue()));
      for (int Y = 2; Y < 25; ++Y) QCOMPARE(Image.pixelColor(X, Y), Here);
    }

    // Magenta exactly in three pixels at each top corner and the bottom-left one.
    const QColor Magenta(255, 0, 255);
    const QList<QPoint> Corners{{0, 0}, {1, 0}, {0, 1}, {184, 0}, {183, 0}, {184, 1}, {0, 25}};
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        QCOMPARE(Image.pixelColor(X, Y) == Magenta, Corners.contains(QPoint(X, Y)));
  }

  void bitmapResourceMissing() {
    QVERIFY(LoadBitmapResource(QStringLiteral("nosuchbitmap")).isNull());
    QVERIFY(LoadBitmapResource(QString()).isNull());
    // A resource of another type is not a bitmap.
    QVERIFY(LoadBitmapResource(QStringLiteral("imgzelkware")).isNull());
  }

  void appIcon() {
    const QIcon Icon = ZelkAppIcon();
    QVERIFY(!Icon.isNull());
    for (int Size : {16, 32, 48, 256}) QVERIFY(Icon.availableSizes().contains(QSize(Size, Size)));
  }

private:
  TRecordingOpener FStray;
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
