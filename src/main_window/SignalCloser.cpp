#include "SignalCloser.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Write end of the pipe of the installed closer; -1 when none is installed.
volatile sig_atomic_t GSignalWriteFd = -1;

extern "C" void WriteSignalByte(int) {
  const int SavedErrno = errno;
  const int Fd = GSignalWriteFd;
  if (Fd >= 0) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(Fd, &Byte, 1);
  }
  errno = SavedErrno;
}

}  // namespace

TSignalCloser::TSignalCloser(QWidget* Window) : FWindow(Window) {
  if (GSignalWriteFd >= 0) return;  // another closer is installed
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FPipe) != 0) return;
  FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TSignalCloser::HandleSignalByte);
  GSignalWriteFd = FPipe[1];

  struct sigaction Action {};
  Action.sa_handler = WriteSignalByte;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &Action, &FOldTerm);
  ::sigaction(SIGINT, &Action, &FOldInt);
}

TSignalCloser::~TSignalCloser() {
  if (!FNotifier) {
    for (int Fd : FPipe)
      if (Fd >= 0) ::close(Fd);
    return;
  }
  ::sigaction(SIGTERM, &FOldTerm, nullptr);
  ::sigaction(SIGINT, &FOldInt, nullptr);
  GSignalWriteFd = -1;
  delete FNotifier;
  ::close(FPipe[0]);
  ::close(FPipe[1]);
}

void TSignalCloser::HandleSignalByte() {
  char Buffer[64];
  while (::read(FPipe[0], Buffer, sizeof Buffer) > 0) {
  }
  // A modal dialog (the About box) would keep the program in its own
  // event loop: close it first, then the window.
  for (int Open = 0; Open < 8; ++Open) {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || Modal == FWindow) break;
    Modal->close();
  }
  if (FWindow) FWindow->close();
}

#include "moc_SignalCloser.cpp"
