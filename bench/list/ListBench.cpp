// Feeds an offscreen window holding the results list a million paths in
// batches, as the search window's one-second flush does, and prints the time
// of each batch, the longest stall of the event loop and the peak memory
// beside the bytes of the paths themselves.
//
// The peer is a plain QStringListModel with a QListView, fed the same batches
// (setStringList with the grown list) in a child process of this program, so
// that each side's peak memory is its own.
//
// Usage: zelk_list_bench [--paths N] [--batch N] [--interval MS]

#include "main_window/results/ZelkExplorerListView.h"
#include "main_window/results/ZelkResultsModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableView>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

struct TOptions {
  int Paths = 1000000;
  int Batch = 100000;
  int IntervalMs = 1000;
  bool Peer = false;
  QString Root;
};

// VmHWM or VmRSS of this process, in bytes.
qint64 ProcStatusBytes(const char* Key) {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : Status.readAll().split('\n'))
    if (Line.startsWith(Key)) return Line.mid(qsizetype(strlen(Key))).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// The fixture: folders of files that exist, so that the list keeps them.
// The feed cycles over them until it holds the asked number of paths; each
// batch walks the folders in order, as a search does.
struct TFixture {
  QStringList Folders;  // ending with "/"
  QStringList Names;
  int FilesPerFolder = 10;

  void Create(const QString& Root, int FolderCount) {
    for (int F = 0; F < FolderCount; ++F) {
      const QString Folder = QStringLiteral("%1/projects/area_%2/module_%3_sources/")
                                 .arg(Root)
                                 .arg(F / 100, 3, 10, QLatin1Char('0'))
                                 .arg(F, 5, 10, QLatin1Char('0'));
      QDir().mkpath(Folder);
      Folders.append(Folder);
    }
    for (int N = 0; N < FilesPerFolder; ++N)
      Names.append(QStringLiteral("quarterly_report_%1_final.txt").arg(N, 3, 10, QLatin1Char('0')));
    for (const QString& Folder : Folders)
      for (const QString& Name : Names) {
        QFile File(Folder + Name);
        if (!File.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(Folder + Name));
      }
  }

  TZelkResultBatch MakeBatch(qint64 First, int Count, qint64* Utf8Bytes) const {
    TZelkResultBatch Batch;
    Batch.reserve(Count);
    for (qint64 I = First; I < First + Count; ++I) {
      const qint64 File = I % (qint64(Folders.size()) * FilesPerFolder);
      const QString& Folder = Folders[int(File / FilesPerFolder)];
      const QString& Name = Names[int(File % FilesPerFolder)];
      Batch.append({Folder, Name});
      *Utf8Bytes += Folder.toUtf8().size() + Name.toUtf8().size();
    }
    return Batch;
  }
};

// CPU time of the calling thread, in milliseconds: the machine may be
// shared, so wall time alone says little.
double ThreadCpuMs() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

// Runs the event loop for the rest of the interval and answers the longest
// gap between two ticks of a 5 ms timer: how long the window stalled.
qint64 IdleUntil(QElapsedTimer& Since, int IntervalMs) {
  qint64 Longest = 0;
  QElapsedTimer gap;
  gap.start();
  QTimer Ticker;
  Ticker.setInterval(5);
  QObject::connect(&Ticker, &QTimer::timeout, [&] { Longest = qMax(Longest, gap.restart()); });
  Ticker.start();
  while (Since.elapsed() < IntervalMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return qMax(Longest, gap.elapsed());
}

struct TSideFigures {
  double WorstBatchMs = 0;
  double TotalInsertMs = 0;
  double TotalInsertCpuMs = 0;
  qint64 WorstStallMs = 0;
  qint64 MemoryBytes = 0;  // peak RSS growth over the empty window
  int Rows = 0;
};

TSideFigures RunOurs(const TOptions& Options, const TFixture& Fixture, qint64* PathBytes) {
  TZelkExplorerListView List;
  List.resize(900, 600);
  List.show();
  QCoreApplication::processEvents();
  const qint64 Baseline = ProcStatusBytes("VmRSS:");

  TSideFigures Figures;
  std::printf("ours: TZelkExplorerListView (details view), batches of %d\n", Options.Batch);
  std::printf("%8s %12s %12s %12s %14s\n", "batch", "insert ms", "(cpu ms)", "stall ms", "rows");
  for (qint64 First = 0; First < Options.Paths; First += Options.Batch) {
    const int Count = int(qMin<qint64>(Options.Batch, Options.Paths - First));
    const TZelkResultBatch Batch = Fixture.MakeBatch(First, Count, PathBytes);
    QElapsedTimer Interval;
    Interval.start();
    QElapsedTimer Insert;
    Insert.start();
    const double CpuBefore = ThreadCpuMs();
    List.AddResultItems(Batch);
    const double CpuMs = ThreadCpuMs() - CpuBefore;
    const double InsertMs = double(Insert.nsecsElapsed()) / 1e6;
    const qint64 Stall = IdleUntil(Interval, Options.IntervalMs);
    Figures.WorstBatchMs = qMax(Figures.WorstBatchMs, InsertMs);
    Figures.TotalInsertMs += InsertMs;
    Figures.TotalInsertCpuMs += CpuMs;
    Figures.WorstStallMs = qMax(Figures.WorstStallMs, Stall);
    std::printf("%8lld %12.2f %12.2f %12lld %14d\n", First / Options.Batch + 1, InsertMs, CpuMs, Stall, List.Count());
  }
  QElapsedTimer Wait;
  Wait.start();
  while (List.Model()->DetailsPending() && Wait.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  Figures.Rows = List.Count();
  Figures.MemoryBytes = ProcStatusBytes("VmHWM:") - Baseline;
  std::printf("model's own estimate of its memory: %.1f MB\n", double(List.Model()->MemoryBytes()) / 1e6);

  // What the user may ask for once the list is full.
  QElapsedTimer Timer;
  Timer.start();
  List.ArrangeByMenuTag(0);
  std::printf("sort by name (descending), %d rows: %lld ms\n", List.Count(), Timer.restart());
  List.ArrangeByMenuTag(TZelkExplorerListView::FolderMenuTag);
  std::printf("sort by folder (location): %lld ms\n", Timer.restart());
  List.ArrangeByMenuTag(1);
  std::printf("sort by size: %lld ms\n", Timer.restart());
  List.DetailsView()->selectAll();
  std::printf("select all and selection text \"%s\": %lld ms\n", qPrintable(List.SelectionText()), Timer.restart());
  List.SetViewStyle(lvsLargeIcon);
  QCoreApplication::processEvents();
  std::printf("switch to large icons: %lld ms\n", Timer.restart());
  List.Clear();
  std::printf("clear: %lld ms\n", Timer.restart());
  return Figures;
}

TSideFigures RunPeer(const TOptions& Options, const TFixture& Fixture) {
  QStringListModel Model;
  QListView View;
  View.setUniformItemSizes(true);
  View.setModel(&Model);
  View.resize(900, 600);
  View.show();
  QCoreApplication::processEvents();
  const qint64 Baseline = ProcStatusBytes("VmRSS:");
  TSideFigures Figures;
  qint64 Ignored = 0;
  QStringList All;
  for (qint64 First = 0; First < Options.Paths; First += Options.Batch) {
    const int Count = int(qMin<qint64>(Options.Batch, Options.Paths - First));
    const TZelkResultBatch Batch = Fixture.MakeBatch(First, Count, &Ignored);
    QElapsedTimer Interval;
    Interval.start();
    QElapsedTimer Insert;
    Insert.start();
    const double CpuBefore = ThreadCpuMs();
    // The plain way that stays fast: append to the list, hand it over
    // (one model reset per batch; inserting rows and setting each text
    // costs one dataChanged per row and is a hundred times slower).
    for (const TZelkResultPath& Path : Batch) All.append(Path.Folder + Path.Name);
    Model.setStringList(All);
    Figures.TotalInsertCpuMs += ThreadCpuMs() - CpuBefore;
    const double InsertMs = double(Insert.nsecsElapsed()) / 1e6;
    const qint64 Stall = IdleUntil(Interval, Options.IntervalMs);
    Figures.WorstBatchMs = qMax(Figures.WorstBatchMs, InsertMs);
    Figures.TotalInsertMs += InsertMs;
    Figures.WorstStallMs = qMax(Figures.WorstStallMs, Stall);
  }
  Figures.Rows = Model.rowCount();
  Figures.MemoryBytes = ProcStatusBytes("VmHWM:") - Baseline;
  return Figures;
}

TOptions ParseOptions(const QStringList& Arguments) {
  TOptions Options;
  for (int I = 1; I < Arguments.size(); ++I) {
    const QString& Argument = Arguments[I];
    const QString Value = Arguments.value(I + 1);
    if (Argument == QLatin1String("--paths"))
      Options.Paths = Value.toInt(), ++I;
    else if (Argument == QLatin1String("--batch"))
      Options.Batch = Value.toInt(), ++I;
    else if (Argument == QLatin1String("--interval"))
      Options.IntervalMs = Value.toInt(), ++I;
    else if (Argument == QLatin1String("--peer-root"))
      Options.Peer = true, Options.Root = Value, ++I;
  }
  Options.Paths = qMax(1, Options.Paths);
  Options.Batch = qMax(1, Options.Batch);
  return Options;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const TOptions Options = ParseOptions(App.arguments());
  constexpr int FolderCount = 2000;

  if (Options.Peer) {
    // Child process: the fixture exists already under the given root.
    TFixture Fixture;
    Fixture.Folders.reserve(FolderCount);
    for (int F = 0; F < FolderCount; ++F)
      Fixture.Folders.append(QStringLiteral("%1/projects/area_%2/module_%3_sources/")
                                 .arg(Options.Root)
                                 .arg(F / 100, 3, 10, QLatin1Char('0'))
                                 .arg(F, 5, 10, QLatin1Char('0')));
    for (int N = 0; N < Fixture.FilesPerFolder; ++N)
      Fixture.Names.append(QStringLiteral("quarterly_report_%1_final.txt").arg(N, 3, 10, QLatin1Char('0')));
    const TSideFigures Peer = RunPeer(Options, Fixture);
    std::printf("%.3f %.3f %lld %lld %d %.3f\n", Peer.WorstBatchMs, Peer.TotalInsertMs, Peer.WorstStallMs,
                Peer.MemoryBytes, Peer.Rows, Peer.TotalInsertCpuMs);
    return 0;
  }

  QTemporaryDir Root;
  TFixture Fixture;
  Fixture.Create(Root.path(), FolderCount);
  std::printf("fixture: %d files in %d folders; the feed cycles over them\n",
              int(Fixture.Folders.size()) * Fixture.FilesPerFolder, int(Fixture.Folders.size()));

  qint64 PathBytes = 0;
  const TSideFigures Ours = RunOurs(Options, Fixture, &PathBytes);

  QProcess Child;
  Child.start(QCoreApplication::applicationFilePath(),
              {"--paths", QString::number(Options.Paths), "--batch", QString::number(Options.Batch), "--interval",
               QString::number(Options.IntervalMs), "--peer-root", Root.path()});
  Child.waitForFinished(-1);
  TSideFigures Peer;
  const QList<QByteArray> Fields = Child.readAllStandardOutput().trimmed().split(' ');
  if (Fields.size() == 6) {
    Peer.WorstBatchMs = Fields[0].toDouble();
    Peer.TotalInsertMs = Fields[1].toDouble();
    Peer.WorstStallMs = Fields[2].toLongLong();
    Peer.MemoryBytes = Fields[3].toLongLong();
    Peer.Rows = Fields[4].toInt();
    Peer.TotalInsertCpuMs = Fields[5].toDouble();
  }

  auto Mb = [](qint64 Bytes) { return double(Bytes) / 1e6; };
  auto Ratio = [](double A, double B) { return B > 0 ? A / B : 0.0; };
  std::printf("\n%d paths in batches of %d, one batch every %d ms\n", Options.Paths, Options.Batch, Options.IntervalMs);
  std::printf("bytes of the paths themselves (UTF-8): %.1f MB\n", Mb(PathBytes));
  std::printf("%-34s %14s %14s %10s\n", "", "ours", "peer", "ours/peer");
  std::printf("%-34s %14.2f %14.2f %10.2f\n", "worst batch insert (ms)", Ours.WorstBatchMs, Peer.WorstBatchMs,
              Ratio(Ours.WorstBatchMs, Peer.WorstBatchMs));
  std::printf("%-34s %14.2f %14.2f %10.2f\n", "mean batch insert (ms)",
              Ours.TotalInsertMs * Options.Batch / Options.Paths, Peer.TotalInsertMs * Options.Batch / Options.Paths,
              Ratio(Ours.TotalInsertMs, Peer.TotalInsertMs));
  std::printf("%-34s %14.2f %14.2f %10.2f\n", "mean batch insert, CPU (ms)",
              Ours.TotalInsertCpuMs * Options.Batch / Options.Paths,
              Peer.TotalInsertCpuMs * Options.Batch / Options.Paths,
              Ratio(Ours.TotalInsertCpuMs, Peer.TotalInsertCpuMs));
  std::printf("%-34s %14lld %14lld %10.2f\n", "longest event-loop stall (ms)", Ours.WorstStallMs, Peer.WorstStallMs,
              Ratio(double(Ours.WorstStallMs), double(Peer.WorstStallMs)));
  std::printf("%-34s %14.1f %14.1f %10.2f\n", "peak memory growth (MB)", Mb(Ours.MemoryBytes), Mb(Peer.MemoryBytes),
              Ratio(double(Ours.MemoryBytes), double(Peer.MemoryBytes)));
  std::printf("%-34s %14.2f %14.2f\n", "memory / bytes of the paths",
              Ratio(double(Ours.MemoryBytes), double(PathBytes)), Ratio(double(Peer.MemoryBytes), double(PathBytes)));
  std::printf("%-34s %14d %14d\n", "rows at the end", Ours.Rows, Peer.Rows);
  std::printf("peer: a plain QStringListModel with a QListView, the full paths as QStrings, setStringList per batch\n");
  return 0;
}
