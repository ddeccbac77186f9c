/*
 * Turns each answer of the owned provider into ads and rotates them through a view reached via a
 * watched label. The constructor routes the provider's OnContent into HandleContent and the
 * timer's ticks into DoTimer. HandleContent offers the content to OnGetContent first; otherwise it
 * reads the root's interval, appends the ad nodes and shows a first step at once. The destructor
 * stops the timer before deleting the provider.
 */
#include "ZelkAdMgr.h"

#include "ads/ZelkAdView.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {

// The rotation step from the root's interval attribute: the low 32 bits of
// the number, taken as unsigned, used when within the allowed range.
int IntervalOf(const TZelkXmlElement& Root) {
  if (!Root.HasAttribute(u"interval")) return TZelkAdMgr::DefaultInterval;
  bool Ok = false;
  const qint64 Value = Root.Attribute(u"interval").trimmed().toLongLong(&Ok);
  if (!Ok) return TZelkAdMgr::DefaultInterval;
  // Truncation to 32 bits decides the range check: 4294968296 (2^32 + 1000) becomes 1000 and is
  // accepted, while -1 becomes 0xFFFFFFFF and falls back to the default.
  const auto Low = static_cast<quint32>(Value);
  if (Low < quint32(TZelkAdMgr::MinInterval) || Low > quint32(TZelkAdMgr::MaxInterval))
    return TZelkAdMgr::DefaultInterval;
  return static_cast<int>(Low);
}

}  // namespace

TZelkAdMgr::TZelkAdMgr(QObject* AOwner)
    : QObject(AOwner), FProvider(new TZelkAdProvider(QString(), QString(), this)), FTimer(new QTimer(this)) {
  FProvider->OnContent = [this](QObject* Sender, const QString& Content, const TZelkAdDocument* Doc) {
    HandleContent(Sender, Content, Doc);
  };
  FTimer->setInterval(DefaultInterval);
  connect(FTimer, &QTimer::timeout, this, &TZelkAdMgr::DoTimer);
}

TZelkAdMgr::~TZelkAdMgr() {
  FTimer->stop();
  // Detach and abort the fetch first: its answer must never reach a manager
  // that is going away.
  FProvider->OnContent = nullptr;
  delete FProvider;
  FProvider = nullptr;
  ClearAds();
}

bool TZelkAdMgr::Request(const QString& Url, const QString& Method) { return FProvider->Request(Url, Method); }

void TZelkAdMgr::HandleContent(QObject* /*Sender*/, const QString& Content, const TZelkAdDocument* Doc) {
  bool Handled = false;
  DoGetContent(Content, Handled);
  if (Handled) return;

  // Reset even when Doc is null, so the immediate DoTimer below shows the ads already held,
  // starting from the first.
  FCurrentIndex = 0;
  if (Doc) {
    // XmlPath is the program's own, but a malformed one must not escape.
    const auto Roots = Doc->Select(FXmlPath);
    // A failed or empty root selection returns before DoTimer, so nothing is shown for this
    // answer.
    if (!Roots || Roots->empty()) {
      DoError();
      return;
    }
    FTimer->setInterval(IntervalOf(*Roots->front()));

    const auto Nodes = Doc->Select(FXmlPath + QStringLiteral("/ad"));
    // A failed ad selection yields an empty list rather than an error.
    for (const TZelkXmlElement* Node : Nodes.value_or(std::vector<const TZelkXmlElement*>())) {
      TZelkAdInfo Ad{Node->Attribute(u"title"), Node->Attribute(u"link"), Node->Attribute(u"hint"),
                     Node->Attribute(u"icon")};
      Ad.Hint.replace(QLatin1String("#13"), QLatin1String("\r\n"));
      FAds.push_back(std::move(Ad));
    }

    if (FEnabled)
      FTimer->start();
    else
      FTimer->stop();
  }
  DoTimer();
}

// Null both when the label has been destroyed and when it does not implement IZelkAdView.
IZelkAdView* TZelkAdMgr::View() const { return dynamic_cast<IZelkAdView*>(FAdLabel.data()); }

void TZelkAdMgr::DoTimer() {
  IZelkAdView* AdView = View();
  if (!AdView || FAds.empty()) return;
  const int Count = static_cast<int>(FAds.size());

  if (FShowMode == asmRandom) {
    // Draws an index in [0, Count) and leaves FCurrentIndex untouched.
    ShowAd(QRandomGenerator::global()->bounded(Count), 0);
    return;
  }

  int Index = FCurrentIndex;
  int Slot = 0;
  // At least one ad is shown even when the view reports no slots. With 3 ads, CurrentIndex 2 and 2
  // slots, ad 2 goes to slot 0, ad 0 to slot 1, and CurrentIndex becomes 1.
  do {
    ShowAd(Index, Slot);
    ++Index;
    ++Slot;
    if (Index >= Count) Index = 0;
    AdView = View();  // asked anew: the label may have gone meanwhile
  } while (AdView && Slot < AdView->GetAdItemCount());
  FCurrentIndex = Index;
}

void TZelkAdMgr::ShowAd(int Index, int Slot) {
  IZelkAdView* AdView = View();
  if (!AdView || Index < 0 || Index >= static_cast<int>(FAds.size())) return;
  const TZelkAdInfo& Ad = FAds[static_cast<size_t>(Index)];
  AdView->SetAdItem(Slot, Ad.Title, Ad.Link, Ad.Hint, nullptr);
}

void TZelkAdMgr::ClearAds() { FAds.clear(); }

void TZelkAdMgr::DoError() {
  if (OnError) OnError(this);
}

void TZelkAdMgr::DoGetContent(const QString& Content, bool& Handled) {
  if (OnGetContent) OnGetContent(this, Content, Handled);
}

TZelkAdMgr* CreateAdManager(QObject* Owner, const QString& AdUrl, QObject* Label) {
  auto* Manager = new TZelkAdMgr(Owner);
  Manager->Request(AdUrl, QStringLiteral("get"));
  Manager->SetAdLabel(Label);
  Manager->SetXmlPath(QStringLiteral("adinfo"));
  Manager->SetEnabled(true);
  return Manager;
}

#include "moc_ZelkAdMgr.cpp"
