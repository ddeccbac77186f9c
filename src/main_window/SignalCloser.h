#pragma once
// Closes a window, as its close box does, when the process receives SIGTERM
// or SIGINT (a logout, a shutdown, Ctrl+C in the terminal), so that the
// window's settings are written before the program ends.
//
// The signal handler only writes one byte into a pipe (async-signal-safe);
// a socket notifier on the UI thread reads it and closes the window. At most
// one closer exists at a time; its destructor restores the previous handlers.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <csignal>

class QSocketNotifier;

class TSignalCloser final : public QObject {
  Q_OBJECT
public:
  explicit TSignalCloser(QWidget* Window);
  ~TSignalCloser() override;

  TSignalCloser(const TSignalCloser&) = delete;
  TSignalCloser& operator=(const TSignalCloser&) = delete;

  bool Installed() const { return FNotifier != nullptr; }

private:
  void HandleSignalByte();

  QPointer<QWidget> FWindow;
  int FPipe[2] = {-1, -1};
  QSocketNotifier* FNotifier = nullptr;
  struct sigaction FOldTerm {};
  struct sigaction FOldInt {};
};
