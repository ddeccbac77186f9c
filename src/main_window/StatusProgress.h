#pragma once
// The main window's status bar: three panels side by side, 400, 200 and 50
// pixels wide, the last one reaching to the right edge, each showing one line
// of text. Panel 0 tells the state of the search, panel 1 the counts; panel 2
// is covered by the ad link, which the window places over PanelRect(2).
// Hint() keeps the summary of the last finished search (also the tooltip).

#include <QStatusBar>
#include <QStringList>

class TStatusProgress final : public QStatusBar {
  Q_OBJECT
public:
  static constexpr int PanelCount = 3;

  explicit TStatusProgress(QWidget* Parent = nullptr);

  QString PanelText(int Index) const;
  void SetPanelText(int Index, const QString& Text);
  int PanelWidth(int Index) const;
  // The rectangle of panel Index in the status bar's coordinates.
  QRect PanelRect(int Index) const;

  QString Hint() const { return FHint; }
  void SetHint(const QString& Hint);

signals:
  void Resized();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  QStringList FTexts;
  QList<int> FWidths{400, 200, 50};
  QString FHint;
};
