#pragma once

#include "ads/ZelkAdProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QTimer;
class IZelkAdView;

enum TAdShowMode : quint8 {
  asmSequence = 0,  // ads in list order (the default)
  asmRandom = 1,    // a random ad at each step
};

// Handled is false on entry; a handler sets it to take the content over.
using TZelkOnGetContent = std::function<void(QObject* Sender, const QString& S, bool& Handled)>;

// Turns the ad document fetched by its TZelkAdProvider into a list of ads and
// rotates them in a display control that implements IZelkAdView.
//
// The document (with XmlPath "adinfo"):
//   <adinfo interval="8000">
//     <ad title="..." link="https://..." hint="line one#13line two" icon="..."/>
//   </adinfo>
// interval is the rotation step in milliseconds; a value outside 1000..60000,
// a missing one or one that is not a number gives 5000. Absent ad attributes
// give empty fields; "#13" in a hint becomes a line break ("\r\n").
//
// Reading an answer: OnGetContent may take it over (nothing else happens).
// Otherwise a document without the root element (not XML, an error page, a
// wrong root name) fires OnError and shows nothing, timer off; a document
// without ads is no error; no document at all (no answer, body too large) is
// no error either. A read document starts the rotation when Enabled and shows
// the first ad at once. A later document adds its ads behind the first's.
// Each step fills the view's slots with consecutive ads from CurrentIndex on,
// wrapping around; random mode puts one uniformly drawn ad into slot 0 (the
// generator is seeded by the system).
//
// Everything runs on the UI thread. The display is reached anew at every step
// through AdLabel (not owned, watched with QPointer), so the label may be
// changed or destroyed at any time; a control that does not implement
// IZelkAdView simply shows nothing. The provider is a child of the manager:
// destroying the manager aborts a running request and its answer never
// arrives here.
//
// The display control must treat what it gets as plain text: captions and
// hints come from the ad server and are never to be read as rich text, and a
// link is to be opened only through OpenURL (http and https only).
//
// Use in the main window (what CreateAdManager below does):
//   FAdMgr = new TZelkAdMgr(this);
//   FAdMgr->Request(AdUrl, "get");      // no request at all when AdUrl is empty
//   FAdMgr->SetAdLabel(Link_Ad);
//   FAdMgr->SetXmlPath("adinfo");
//   FAdMgr->SetEnabled(true);
// Setting the properties after Request is safe: the answer is only delivered
// later, from the event loop.
class TZelkAdMgr : public QObject {
  Q_OBJECT

public:
  static constexpr int MinInterval = 1000;
  static constexpr int MaxInterval = 60000;
  static constexpr int DefaultInterval = 5000;

  // The error event (Sender is the manager); nested, as other units have
  // notify events of their own.
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TZelkAdMgr(QObject* AOwner = nullptr);
  ~TZelkAdMgr() override;

  // Hands Url and Method to the provider; the answer comes later into
  // HandleContent. Returns false when no request was made (empty or
  // non-http(s) URL).
  virtual bool Request(const QString& Url, const QString& Method);

  // Published properties.
  TNotifyEvent OnError;
  TAdShowMode ShowMode() const { return FShowMode; }
  void SetShowMode(TAdShowMode Mode) { FShowMode = Mode; }
  TZelkOnGetContent OnGetContent;
  // Only matters when a document is read: the rotation starts then if it is
  // set. Changing it later neither starts nor stops a running rotation.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  QObject* AdLabel() const { return FAdLabel.data(); }
  void SetAdLabel(QObject* Label) { FAdLabel = Label; }
  QString XmlPath() const { return FXmlPath; }
  void SetXmlPath(const QString& Path) { FXmlPath = Path; }

  // The provider's content callback: reads Doc (null when the provider got
  // no document) and shows the first ad at once.
  void HandleContent(QObject* Sender, const QString& Content, const TZelkAdDocument* Doc);
  // One step of the rotation; the timer's tick handler.
  void DoTimer();
  // Shows the ad at Index in display slot Slot; nothing when Index is out of range.
  void ShowAd(int Index, int Slot);
  void ClearAds();

  const std::vector<TZelkAdInfo>& Ads() const { return FAds; }
  // The list position sequence mode shows next.
  int CurrentIndex() const { return FCurrentIndex; }
  // The rotation timer (interval and state are observable; tests may shorten it).
  QTimer* RotationTimer() const { return FTimer; }
  TZelkAdProvider* Provider() const { return FProvider; }

protected:
  virtual void DoError();
  virtual void DoGetContent(const QString& Content, bool& Handled);

private:
  IZelkAdView* View() const;

  TZelkAdProvider* FProvider;  // child
  QTimer* FTimer;              // child
  std::vector<TZelkAdInfo> FAds;
  bool FEnabled = false;
  QPointer<QObject> FAdLabel;
  QString FXmlPath;
  TAdShowMode FShowMode = asmSequence;
  int FCurrentIndex = 0;
};

// Creates the main window's ad manager as the window does at start-up: owned
// by Owner (with a null Owner the caller owns it, e.g. in a std::unique_ptr),
// requests AdUrl with "get" (nothing at all when AdUrl is empty, so Label keeps
// its welcome caption), then shows the ads in Label with the root path
// "adinfo", rotation enabled. Reading AdUrl from the settings ("Web",
// "AdUrl") is the caller's job.
TZelkAdMgr* CreateAdManager(QObject* Owner, const QString& AdUrl, QObject* Label);
