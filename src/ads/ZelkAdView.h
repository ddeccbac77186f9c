#pragma once

#include <QString>

class QObject;

// The ad-display interface. A control that shows ads implements it; the ad
// manager finds it on its display control with dynamic_cast and fills the
// control's slots, counted from 0. The control is never owned through it.
class IZelkAdView {
public:
  // Shows one ad in display slot Slot: Caption is the visible text, LinkUrl
  // the address opened on click, Hint the tooltip. Icon may be null.
  virtual void SetAdItem(int Slot, const QString& Caption, const QString& LinkUrl, const QString& Hint,
                         QObject* Icon) = 0;
  // How many slots the control shows at once.
  virtual int GetAdItemCount() const = 0;

protected:
  ~IZelkAdView() = default;
};
