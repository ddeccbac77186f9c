#pragma once

#include "ads/ZelkAdView.h"

#include <QList>
#include <QWidget>

// A display with a given number of slots that records every ad put into it.
class TStandInView : public QWidget, public IZelkAdView {
public:
  struct TShown {
    int Slot;
    QString Caption, LinkUrl, Hint;
    QObject* Icon;
  };

  explicit TStandInView(int SlotCount = 1) : FSlotCount(SlotCount) {}

  void SetAdItem(int Slot, const QString& Caption, const QString& LinkUrl, const QString& Hint,
                 QObject* Icon) override {
    Shown.append({Slot, Caption, LinkUrl, Hint, Icon});
  }
  int GetAdItemCount() const override { return FSlotCount; }

  // The captions shown so far, in order.
  QStringList Captions() const {
    QStringList Result;
    for (const TShown& Item : Shown) Result.append(Item.Caption);
    return Result;
  }

  QList<TShown> Shown;

private:
  int FSlotCount;
};
