// The preview pane under load, in an offscreen window:
//  - the current item stepped with the Down key through 1 000 results of a
//    phrase search as fast as keys come: the time the window takes to answer
//    a step (the key handled and every event that follows it processed);
//  - 200 slower steps, each item read and shown: the longest pass of the
//    event loop;
//  - the preview of a 100 MiB text file: from the request to the lines on
//    screen.
// Beside each, `rg -n -F` printing the matching lines of the same files.
//
// Usage: zelk_preview_bench [--files N] [--big-mib N]

#include "main_window/results/ZelkExplorerListView.h"
#include "main_window/preview/ZelkPreviewController.h"
#include "main_window/preview/ZelkPreviewPane.h"

#include "search/ContentCriteria.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Phrase = QStringLiteral("搜索引擎");

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
    qFatal("cannot write %s", qPrintable(Path));
}

// Text of about Bytes bytes with the phrase on every Every-th line.
QByteArray Text(qint64 Bytes, int Every) {
  QByteArray Out;
  Out.reserve(Bytes + 128);
  const QByteArray Plain = "plain text of a line that holds nothing of interest, only words\n";
  const QByteArray Hit = QStringLiteral("这一行提到了%1, 在中间, 然后还有一些文字\n").arg(Phrase).toUtf8();
  for (int Line = 1; Out.size() < Bytes; ++Line) Out.append(Line % Every == 0 ? Hit : Plain);
  return Out;
}

// Wall time of rg -n -F over Files, in ms (output read and dropped); -1 when
// rg is not there.
double RipgrepMs(const QStringList& Files) {
  QProcess Rg;
  Rg.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer Timer;
  Timer.start();
  Rg.start(QStringLiteral("rg"), QStringList{QStringLiteral("-n"), QStringLiteral("-F"), QStringLiteral("-j1"),
                                             QStringLiteral("--no-config"), Phrase} +
                                     Files);
  if (!Rg.waitForStarted() || !Rg.waitForFinished(120000)) return -1;
  return double(Timer.nsecsElapsed()) / 1e6;
}

void PrintRatio(const char* What, double Ours, double Peer) {
  if (Peer > 0)
    std::printf("%-44s zelk %9.2f ms   rg -n -F %9.2f ms   ratio %.2f\n", What, Ours, Peer, Ours / Peer);
  else
    std::printf("%-44s zelk %9.2f ms   (rg not found)\n", What, Ours);
}

TZelkPreviewQuery Query() {
  zelk::TContentCriteria Criteria;
  Criteria.SetPhrase(Phrase.toStdString());
  return TZelkPreviewQuery::FromCriteria(Criteria);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  int FileCount = 1000;
  int BigMib = 100;
  const QStringList Args = App.arguments();
  for (int I = 1; I + 1 < Args.size(); ++I) {
    if (Args[I] == QLatin1String("--files"))
      FileCount = Args[++I].toInt();
    else if (Args[I] == QLatin1String("--big-mib"))
      BigMib = Args[++I].toInt();
  }

  QTemporaryDir Dir;
  QStringList Files;
  for (int I = 0; I < FileCount; ++I) {
    Files.append(Dir.filePath(QStringLiteral("f%1.txt").arg(I, 4, 10, QLatin1Char('0'))));
    WriteFile(Files.last(), Text(16 << 10 << (I % 4), 7));  // 16 to 128 KiB
  }
  const QString BigPath = Dir.filePath(QStringLiteral("big.txt"));
  WriteFile(BigPath, Text(qint64(BigMib) << 20, 1000));

  // The window: the list with the pane under it, as the search window has them.
  QWidget Window;
  auto* Layout = new QVBoxLayout(&Window);
  auto* List = new TZelkExplorerListView(&Window);
  Layout->addWidget(List);
  QMenu ViewMenu;
  TZelkPreviewController Preview(
      List, &ViewMenu, [] { return Query(); }, &Window);
  Window.resize(900, 700);
  Window.show();
  Preview.ToggleAction()->setChecked(true);
  List->BeginUpdate();
  for (const QString& Path : Files) List->AddResultItem(Path);
  List->EndUpdate();
  QTableView* View = List->DetailsView();
  View->setFocus();
  View->setCurrentIndex(View->model()->index(0, 0));
  QApplication::processEvents();

  // Each step: the key, then whatever the event loop has to do after it
  // (the pane's "reading" text, the previous read's result), timed until
  // the loop is idle again.
  std::vector<double> Steps;
  QElapsedTimer Total;
  Total.start();
  for (int I = 1; I < FileCount; ++I) {
    QElapsedTimer Step;
    Step.start();
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(View, &Press);
    QApplication::processEvents();
    Steps.push_back(double(Step.nsecsElapsed()) / 1e6);
  }
  QEventLoop Wait;
  QObject::connect(Preview.Pane(), &TZelkPreviewPane::ContentShown, &Wait, &QEventLoop::quit);
  if (Preview.Pane()->Reading()) Wait.exec();
  const double StepsMs = double(Total.nsecsElapsed()) / 1e6;
  std::sort(Steps.begin(), Steps.end());
  std::printf("held arrow key through %d results: step median %.2f ms, 99th %.2f ms, longest %.2f ms\n", FileCount,
              Steps[Steps.size() / 2], Steps[Steps.size() * 99 / 100], Steps.back());
  PrintRatio("all steps, last preview shown", StepsMs, RipgrepMs(Files));

  // Slow steps: each item stays long enough to be read and shown. The
  // longest single pass of the event loop (a key, or a preview put on
  // screen) is how long the window may not answer.
  View->setCurrentIndex(View->model()->index(0, 0));
  const int SlowSteps = std::min(FileCount - 1, 200);
  double Longest = 0;
  int Shown = 0;
  QObject::connect(Preview.Pane(), &TZelkPreviewPane::ContentShown, [&Shown] { ++Shown; });
  for (int I = 0; I < SlowSteps; ++I) {
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QElapsedTimer Pause;
    Pause.start();
    QApplication::sendEvent(View, &Press);
    do {
      QElapsedTimer Pass;
      Pass.start();
      QApplication::processEvents();
      Longest = std::max(Longest, double(Pass.nsecsElapsed()) / 1e6);
      if (Pause.elapsed() < 150) QThread::msleep(1);
    } while (Pause.elapsed() < 150);
  }
  std::printf("%d slow steps (150 ms each, %d previews shown): longest event-loop pass %.2f ms\n", SlowSteps, Shown,
              Longest);

  // The 100 MiB file, read cold from the page cache's point of view only
  // after rg has read it too: both sides find it cached.
  RipgrepMs({BigPath});
  QElapsedTimer Big;
  Big.start();
  Preview.Pane()->ShowFile(BigPath, Query());
  Wait.exec();
  const double BigMs = double(Big.nsecsElapsed()) / 1e6;
  PrintRatio(qPrintable(QStringLiteral("preview of a %1 MiB file").arg(BigMib)), BigMs, RipgrepMs({BigPath}));
  const QString Text = Preview.Pane()->PlainText();
  std::printf("(pane: %s)\n", qPrintable(Text.section(QLatin1Char('\n'), -1)));
  return 0;
}
