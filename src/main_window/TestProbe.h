#pragma once
// A read-only view of the running window for acceptance runs that drive the
// real program with real X input. Active only when the environment variable
// ZELK_TEST_PROBE names a file: the probe then writes a JSON snapshot of the
// window to that file once the window is shown, and again each time the
// process receives SIGUSR1. Without the variable it does nothing and installs
// no handler.
//
// The snapshot holds what a person sees: every named widget (class, visible,
// enabled, focus, global geometry, text, items, check state), the focused
// widget, the status bar's panels, the results list's rows, sort state,
// current row and visible area (viewport) and when rows last reached it
// ("rowsAddedAt": seconds on the monotonic clock, 0 before any), the preview
// pane's text, the menu bar's titles, the open popup or modal dialog, the
// clipboard text.
// It is replaced atomically, so a reader never sees half a file.
//
// The signal handler only writes one byte into a socket pair; the snapshot is
// taken on the UI thread by a socket notifier.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <csignal>

class QSocketNotifier;
class QWidget;

class TTestProbe final : public QObject {
  Q_OBJECT
public:
  // Does nothing unless ZELK_TEST_PROBE is set.
  explicit TTestProbe(QWidget* Window);
  ~TTestProbe() override;

  TTestProbe(const TTestProbe&) = delete;
  TTestProbe& operator=(const TTestProbe&) = delete;

  bool Active() const { return FNotifier != nullptr; }
  // The snapshot as it would be written now.
  QJsonObject Snapshot() const;
  void WriteSnapshot() const;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void HandleSignalByte();

  QPointer<QWidget> FWindow;
  QString FFile;
  int FPipe[2] = {-1, -1};
  QSocketNotifier* FNotifier = nullptr;
  struct sigaction FOldUsr1 {};
  bool FWrittenOnShow = false;
  double FRowsAddedAt = 0;
};
