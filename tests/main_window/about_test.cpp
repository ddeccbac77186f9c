// The About box and the resource helpers that load the program's pictures.

#include "main_window/FormAboutUnit.h"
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
void WhenAboutBoxShows(std::function<void(TForm_About*)> Action)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, Action] {
        auto* form = dynamic_cast<TForm_About*>(QApplication::activeModalWidget());
        if (form == nullptr || !form->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        Action(form);
    });
    poll->start(10);
}

// Puts a recording opener in place of the browser for one test.
class TRecordingOpener
{
public:
    TRecordingOpener()
        : FPrevious(SetUrlOpener([this](const QUrl& Url) {
              Opened << Url.toString();
              return true;
          }))
    {
    }
    ~TRecordingOpener() { SetUrlOpener(FPrevious); }
    TRecordingOpener(const TRecordingOpener&) = delete;
    TRecordingOpener& operator=(const TRecordingOpener&) = delete;

    QStringList Opened;

private:
    TUrlOpener FPrevious;
};

QImage BitmapImage(const QString& Name)
{
    return LoadBitmapResource(Name).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(kAppTitle);
        // No test may reach a real browser: outside TRecordingOpener every
        // address is only noted, and cleanupTestCase checks there was none.
        SetUrlOpener([this](const QUrl& Url) {
            FStrayOpens << Url.toString();
            return false;
        });
    }

    void cleanupTestCase() { QCOMPARE(FStrayOpens, QStringList{}); }

    void formLayout()
    {
        TForm_About form(nullptr, kHomePage);
        QCOMPARE(form.size(), QSize(356, 198));
        QCOMPARE(form.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(form.Btn_OK->geometry(), QRect(256, 168, 89, 22));
        QCOMPARE(form.Btn_OK->text(), QStringLiteral("确定(&O)"));
        QVERIFY(form.Btn_OK->isDefault());

        // The picture control takes the size of the loaded picture.
        QCOMPARE(form.Image_Zelkware->geometry(), QRect(32, 56, 180, 80));
        QVERIFY(!form.Image_Zelkware->pixmap().isNull());
        QCOMPARE(form.Image_Zelkware->toolTip(), kHomePage);

        // The copyright line ends at the button's right edge and keeps its row.
        const QRect copyright = form.Label_Copyright->geometry();
        QCOMPARE(copyright.x() + copyright.width(), 345);
        QCOMPARE(copyright.y(), 144);
        QVERIFY(copyright.width() >= form.Label_Copyright->sizeHint().width());

        // The form's menu font reaches the copyright line; the title has its own.
        QCOMPARE(form.Label_Copyright->font(), TZelkForm::MenuFont());
        QCOMPARE(form.Label_Title->font().families().value(0), QStringLiteral("微软雅黑"));
        QCOMPARE(form.Label_Title->font().pixelSize(), 16);
    }

    void titleIsTheApplicationTitleBoldUnderlined()
    {
        TForm_About form(nullptr, kHomePage);
        QCOMPARE(form.Label_Title->text(), kAppTitle);
        QVERIFY(form.Label_Title->font().bold());
        QVERIFY(form.Label_Title->font().underline());
        QCOMPARE(form.Label_Title->pos(), QPoint(32, 16));
        // Sized to the whole text, wider than the design-time caption's 145.
        QVERIFY(form.Label_Title->width() >= form.Label_Title->sizeHint().width());
    }

    void showAboutBoxResult_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Enter") << 0 << true;
        QTest::newRow("Esc") << 1 << true;
        QTest::newRow("OK clicked") << 2 << true;
        QTest::newRow("title bar close") << 3 << false;
    }

    void showAboutBoxResult()
    {
        QFETCH(int, how);
        QFETCH(bool, expected);
        bool onlyButtonFocused = false;
        WhenAboutBoxShows([&](TForm_About* form) {
            onlyButtonFocused = form->focusWidget() == form->Btn_OK;
            QWidget* target = form->focusWidget() != nullptr ? form->focusWidget() : form;
            switch (how) {
            case 0: QTest::keyClick(target, Qt::Key_Return); break;
            case 1: QTest::keyClick(target, Qt::Key_Escape); break;
            case 2: QTest::mouseClick(form->Btn_OK, Qt::LeftButton); break;
            default: form->close(); break;
            }
        });
        QCOMPARE(ShowAboutBox(kHomePage), expected);
        QVERIFY(onlyButtonFocused);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void placedOverItsOwner()
    {
        QMainWindow owner;
        owner.setGeometry(60, 40, 620, 460);  // inside the 800 x 600 offscreen screen
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QPoint offset;
        WhenAboutBoxShows([&](TForm_About* form) {
            offset = form->frameGeometry().center() - owner.frameGeometry().center();
            form->Btn_OK->click();
        });
        QVERIFY(ShowAboutBox(kHomePage, &owner));
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("off centre by %1, %2")
                                                               .arg(offset.x()).arg(offset.y())));
    }

    void clickingThePictureOpensTheHomePage()
    {
        TRecordingOpener browser;
        TForm_About form(nullptr, kHomePage);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(form.Image_Zelkware, Qt::RightButton);
        QVERIFY(browser.Opened.isEmpty());
        QTest::mouseClick(form.Image_Zelkware, Qt::LeftButton, {}, QPoint(90, 40));
        QCOMPARE(browser.Opened, QStringList{kHomePage});
    }

    void loadResourceStream()
    {
        // Appends at the stream's position and leaves what was there.
        QBuffer stream;
        QVERIFY(stream.open(QIODevice::ReadWrite));
        stream.write("ab");
        QVERIFY(LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &stream));
        const QByteArray bytes = stream.data();
        QVERIFY(bytes.startsWith("abGIF89a"));

        QBuffer gif;
        gif.setData(bytes.mid(2));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        QCOMPARE(QImageReader(&gif, "GIF").read().size(), QSize(180, 80));
    }

    void loadResourceStreamFailsQuietly_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing name") << "GIFIMAGE" << "nosuchpicture";
        QTest::newRow("wrong type") << "BITMAP" << "imgzelkware";
        QTest::newRow("empty name") << "GIFIMAGE" << "";
        QTest::newRow("empty type") << "" << "imgzelkware";
    }

    void loadResourceStreamFailsQuietly()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QBuffer stream;
        QVERIFY(stream.open(QIODevice::ReadWrite));
        QVERIFY(!LoadResourceStream(type, name, &stream));
        QCOMPARE(stream.size(), 0);
    }

    void loadResourceStreamNeedsAWritableStream()
    {
        QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), nullptr));
        QBuffer closed;
        QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &closed));
        QByteArray data;
        QBuffer readOnly(&data);
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QVERIFY(!LoadResourceStream(QStringLiteral("GIFIMAGE"), QStringLiteral("imgzelkware"), &readOnly));
        QVERIFY(data.isEmpty());
    }

    void titleBitmaps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::addColumn<int>("whiteColumns");
        // winpanelimg1: white over the left half, then shading to pale blue.
        QTest::newRow("winpanelimg1") << "winpanelimg1" << QColor(255, 255, 255) << QColor(198, 211, 247) << 92;
        // winpanelimg2: blue shading to a lighter blue.
        QTest::newRow("WINPANELIMG2") << "WINPANELIMG2" << QColor(5, 76, 184) << QColor(37, 91, 203) << 0;
    }

    void titleBitmaps()
    {
        QFETCH(QString, name);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        QFETCH(int, whiteColumns);
        const QImage image = BitmapImage(name);
        QCOMPARE(image.size(), QSize(185, 26));
        QCOMPARE(image.pixelColor(2, 13), left);
        QCOMPARE(image.pixelColor(184, 13), right);
        for (int x = 0; x < whiteColumns; ++x)
            QCOMPARE(image.pixelColor(x, 13), QColor(Qt::white));

        // A horizontal shade: each column one colour, each channel moving
        // steadily from the left colour towards the right one.
        const auto towardsRight = [&](int a, int b, int l, int r) { return l <= r ? a <= b : a >= b; };
        for (int x = 2; x < 184; ++x) {
            const QColor here = image.pixelColor(x, 13);
            const QColor next = image.pixelColor(x + 1, 13);
            QVERIFY(towardsRight(here.red(), next.red(), left.red(), right.red()));
            QVERIFY(towardsRight(here.green(), next.green(), left.green(), right.green()));
            QVERIFY(towardsRight(here.blue(), next.blue(), left.blue(), right.blue()));
            for (int y = 2; y < 25; ++y)
                QCOMPARE(image.pixelColor(x, y), here);
        }

        // Magenta exactly in three pixels at each top corner and the bottom-left one.
        const QColor magenta(255, 0, 255);
        const QList<QPoint> corners{{0, 0}, {1, 0}, {0, 1}, {184, 0}, {183, 0}, {184, 1}, {0, 25}};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y) == magenta, corners.contains(QPoint(x, y)));
    }

    void bitmapResourceMissing()
    {
        QVERIFY(LoadBitmapResource(QStringLiteral("nosuchbitmap")).isNull());
        QVERIFY(LoadBitmapResource(QString()).isNull());
        // A resource of another type is not a bitmap.
        QVERIFY(LoadBitmapResource(QStringLiteral("imgzelkware")).isNull());
    }

    void appIcon()
    {
        const QIcon icon = ZelkAppIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 256})
            QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    }

private:
    QStringList FStrayOpens;
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
