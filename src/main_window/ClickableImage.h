#pragma once
// A picture that reacts to a left click (the home-page picture).

#include <QLabel>

class TClickableImage final : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};
