// The plain panel that always paints its own colour, and the form base.

#include <QtTest>

#include <QCheckBox>
#include <QVBoxLayout>

#include "controls/TntPanel.h"
#include "controls/ZelkForm.h"

// Renders each widget off screen with grab() and reads single pixels, so the panel and form cases
// run without a window ever being shown.
class TestPanelAndForm : public QObject {
  Q_OBJECT

private slots:
  // Border and interior in the panel's own colour, over any parent; the
  // children sit inside the border.
  void panelPaintsBorderAndFillInItsColour() {
    // The parent fills itself red, so any pixel the panel does not paint reads red in the shot.
    QWidget Window;
    Window.setAutoFillBackground(true);
    QPalette Palette = Window.palette();
    Palette.setColor(QPalette::Window, Qt::red);
    Window.setPalette(Palette);
    auto* Panel = new TTntPanel(&Window);
    Panel->SetBevelOuter(bvNone);
    // With no bevel the whole inset comes from the border width, which the test expects as 8 on
    // every side.
    Panel->SetBorderWidth(8);
    Panel->SetColor(QColor(236, 233, 216));
    Panel->setGeometry(0, 0, 100, 60);
    auto* Layout = new QVBoxLayout(Panel);
    // Zero layout margins leave the panel's own contents margins as the only thing keeping the
    // check box off the border.
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Box = new QCheckBox(QStringLiteral("包含子文件夹"), Panel);
    Layout->addWidget(Box);
    // The window is 20 pixels wider and taller than the 100 by 60 panel, leaving a strip where the
    // red parent stays visible.
    Window.resize(120, 80);
    // The window is never shown, so the layout is run by hand to place the check box before its
    // geometry is read.
    Layout->activate();

    QCOMPARE(Panel->contentsMargins(), QMargins(8, 8, 8, 8));
    QVERIFY(Box->geometry().left() >= 8 && Box->geometry().top() >= 8);
    const QImage Shot = Window.grab().toImage();
    QCOMPARE(Shot.pixelColor(0, 0), QColor(236, 233, 216));
    // Column 4 lies inside the 8-pixel border band, so this pixel belongs to the border rather
    // than the interior.
    QCOMPARE(Shot.pixelColor(4, 30), QColor(236, 233, 216));
    // The panel covers columns 0 to 99 and rows 0 to 59, so this is its last painted pixel.
    QCOMPARE(Shot.pixelColor(99, 59), QColor(236, 233, 216));
    QCOMPARE(Shot.pixelColor(110, 70), QColor(Qt::red));
  }

  void raisedBevelIsLightAboveDarkBelow() {
    TTntPanel Panel;
    Panel.SetColor(Qt::white);
    Panel.resize(40, 30);
    // Without SetBevelOuter the panel keeps a one-pixel inset on each side.
    QCOMPARE(Panel.contentsMargins(), QMargins(1, 1, 1, 1));
    const QImage Shot = Panel.grab().toImage();
    // Row 0 carries the light edge and row 29, the last of 30 rows, carries the dark edge, both
    // taken from the panel's palette.
    QCOMPARE(Shot.pixel(10, 0), Panel.palette().color(QPalette::Light).rgb());
    QCOMPARE(Shot.pixel(10, 29), Panel.palette().color(QPalette::Dark).rgb());
    QCOMPARE(Shot.pixelColor(10, 10), QColor(Qt::white));
  }

  void captionIsWrittenOnThePanelColour() {
    TTntPanel Panel;
    Panel.SetColor(Qt::white);
    Panel.SetBevelOuter(bvNone);
    Panel.SetCaption(QStringLiteral("██"));
    Panel.resize(60, 30);
    const QImage Shot = Panel.grab().toImage();
    bool Ink = false;
    // Row 15 is the middle of the 30-pixel panel; any pixel there in the WindowText colour shows
    // that the caption was drawn.
    for (int X = 0; X < 60; ++X) Ink = Ink || Shot.pixelColor(X, 15) == Panel.palette().color(QPalette::WindowText);
    QVERIFY(Ink);
    // Away from the caption the panel colour shows, so the text is drawn without a background of
    // its own.
    QCOMPARE(Shot.pixelColor(1, 1), QColor(Qt::white));
  }

  void formTakesTheMenuFontWithChineseFamiliesFirst() {
    TZelkForm Form;
    // The font Qt holds for the QMenu class supplies the size and weight the form is expected to
    // copy.
    const QFont Menu = QApplication::font("QMenu");
    QCOMPARE(Form.font().families().value(0), QStringLiteral("微软雅黑"));
    QVERIFY(Form.font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    QCOMPARE(Form.font().pointSizeF(), Menu.pointSizeF());
    QCOMPARE(Form.font().weight(), Menu.weight());
    auto* Child = new QCheckBox(&Form);
    // A child created after the form takes the same family list through Qt's font inheritance.
    QCOMPARE(Child->font().families(), Form.font().families());
  }

  void chineseFontKeepsSizeAndStyle() {
    QFont Base(QStringLiteral("DejaVu Sans"));
    Base.setPixelSize(12);
    Base.setBold(true);
    // The family list is expected to be three Chinese-capable families followed by the base
    // family, with pixel size and boldness kept.
    const QFont Font = ZelkChineseFont(Base);
    QCOMPARE(Font.families(), (QStringList{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                           QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")}));
    QCOMPARE(Font.pixelSize(), 12);
    QVERIFY(Font.bold());
  }
};

QTEST_MAIN(TestPanelAndForm)
#include "tst_TntPanel.moc"
