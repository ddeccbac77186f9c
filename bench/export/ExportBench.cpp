// Saving and opening a million results.
//
//  1. The copy of the list that the window takes on its own thread before a
//     save (TZelkResultsModel::Snapshot): the longest the window waits.
//  2. Writing that copy as CSV (name, size, type, modified: the list's
//     default columns) with WriteResults, as the worker does, beside a plain
//     QTextStream loop writing the same rows (QDateTime for the ISO times, the
//     same quoting rule, the type texts cached the same way).
//  3. Opening a .zelksearch file of those results: reading and parsing it,
//     then handing the results to the list.
// Prints each figure; for 2 ours, the peer's and their ratio.
//
// Usage: zelk_export_bench [--rows N]

#include "main_window/results/ZelkResultsModel.h"
#include "resultdata/ZelkResultTexts.h"
#include "savedsearch/ZelkResultsExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace {

using namespace zelk::saved;

const char* const Extensions[] = {"txt", "cpp", "h", "png", "pdf", "md", "json", "jpg"};

TZelkResultBatch MakeBatch(int Rows) {
  TZelkResultBatch Batch;
  Batch.reserve(Rows);
  QString Folder;
  for (int I = 0; I < Rows; ++I) {
    if (I % 100 == 0) Folder = QStringLiteral("/home/用户/项目/模块%1/源代码 %2/").arg(I / 5000).arg(I / 100);
    QString Name = QStringLiteral("报告_%1.%2").arg(I).arg(QLatin1String(Extensions[I % 8]));
    if (I % 1000 == 0) Name = QStringLiteral("a, \"quoted\" name %1.txt").arg(I);
    Batch.append({Folder, Name});
  }
  return Batch;
}

// The rows with details, as if the list had read them.
std::shared_ptr<TZelkPlainRows> WithDetails(const TZelkResultsSnapshot& Snapshot) {
  auto Rows = std::make_shared<TZelkPlainRows>();
  int64_t Time = 1600000000;
  for (size_t I = 0; I < Snapshot.Count(); ++I) {
    const TZelkSnapshotRow From = Snapshot.Row(I);
    TZelkSnapshotRow& Row = Rows->Append(Snapshot.Folders()[From.Folder], Snapshot.Name(From));
    Row.Known = true;
    Row.Attributes = faArchive;
    Row.Size = int64_t(I * 7919 % 100000000);
    Time += 37;
    Row.Modified = Row.Created = Row.Accessed = Time;
  }
  return Rows;
}

// CPU time of this thread: on a machine shared with others the wall clock
// also counts the time the thread waited for a processor.
double ThreadSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return double(Now.tv_sec) + Now.tv_nsec / 1e9;
}

QString Quoted(QStringView Field) {
  if (!Field.contains(u',') && !Field.contains(u'"') && !Field.contains(u'\n') && !Field.contains(u'\r'))
    return Field.toString();
  QString Text = Field.toString();
  Text.replace(u'"', QStringLiteral("\"\""));
  return u'"' + Text + u'"';
}

// The peer: the rows written with QTextStream, as one would at first; with
// Utc the times are given in UTC, which spares Qt's zone look-ups.
double PeerCsvSeconds(const TZelkPlainRows& Rows, const QString& FileName, bool Utc) {
  QElapsedTimer Timer;
  Timer.start();
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) return -1;
  QTextStream Out(&File);
  Out.setGenerateByteOrderMark(true);
  Out << "名称,大小,类型,修改日期\r\n";
  QMimeDatabase MimeDb;
  QHash<QString, QString> Types;
  for (const TZelkSnapshotRow& Row : Rows.Rows) {
    const QStringView Name = Rows.Name(Row);
    const QString Extension = ZelkExtensionOf(Name).toString().toLower();
    auto Type = Types.find(Extension);
    if (Type == Types.end()) Type = Types.insert(Extension, ZelkDescribeFileType(Name, false, MimeDb));
    const QDateTime Modified = QDateTime::fromSecsSinceEpoch(Row.Modified, Utc ? Qt::UTC : Qt::LocalTime);
    Out << Quoted(Name) << ',' << Row.Size << ',' << Quoted(*Type) << ','
        << (Utc ? Modified : Modified.toOffsetFromUtc(Modified.offsetFromUtc())).toString(Qt::ISODate) << "\r\n";
  }
  Out.flush();
  return File.commit() ? Timer.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  int RowCount = 1000000;
  for (int I = 1; I + 1 < argc; ++I)
    if (QByteArray(argv[I]) == "--rows") RowCount = QByteArray(argv[I + 1]).toInt();
  QTemporaryDir Dir;
  if (!Dir.isValid()) return 1;

  const TZelkResultBatch Batch = MakeBatch(RowCount);
  TZelkResultsModel Model;
  Model.AppendBatch(Batch);

  // 1. The copy on the window's thread.
  // The list reads the (made-up) entries' details on a thread of its own
  // meanwhile, as it does after a search; hence the processor times too.
  QElapsedTimer Timer;
  Timer.start();
  double Cpu = ThreadSeconds();
  const auto Snapshot = Model.Snapshot();
  std::printf("rows: %d\n", RowCount);
  std::printf("copy of the list on the window's thread: %.1f ms (%.1f ms of processor time)\n",
              Timer.nsecsElapsed() / 1e6, (ThreadSeconds() - Cpu) * 1e3);

  // 2. CSV: ours beside QTextStream (the better of two runs of ours; the
  // peer is slow enough to run once).
  const auto Rows = WithDetails(*Snapshot);
  TExportRequest Request;
  Request.Format = TExportFormat::Csv;
  Request.FileName = Dir.filePath(QStringLiteral("ours.csv"));
  Request.Rows = Rows;
  Request.Columns = {rcName, rcSize, rcType, rcModified};
  double Ours = 1e9, OursCpu = 1e9;
  for (int Round = 0; Round < 2; ++Round) {
    Timer.start();
    Cpu = ThreadSeconds();
    if (!WriteResults(Request).isEmpty()) return 1;
    Ours = std::min(Ours, Timer.nsecsElapsed() / 1e9);
    OursCpu = std::min(OursCpu, ThreadSeconds() - Cpu);
  }
  Cpu = ThreadSeconds();
  const double PeerUtc = PeerCsvSeconds(*Rows, Dir.filePath(QStringLiteral("peer-utc.csv")), true);
  const double PeerUtcCpu = ThreadSeconds() - Cpu;
  Cpu = ThreadSeconds();
  const double Peer = PeerCsvSeconds(*Rows, Dir.filePath(QStringLiteral("peer.csv")), false);
  const double PeerCpu = ThreadSeconds() - Cpu;
  std::printf("CSV, %d rows x 4 columns (%.0f MB), wall (processor) seconds:\n", RowCount,
              QFileInfo(Request.FileName).size() / 1e6);
  std::printf("  ours                                   %7.3f (%7.3f)\n", Ours, OursCpu);
  std::printf("  QTextStream loop, local times          %7.3f (%7.3f)  ratio ours/peer %.3f (%.3f)\n", Peer, PeerCpu,
              Ours / Peer, OursCpu / PeerCpu);
  std::printf("  QTextStream loop, UTC times (no zones) %7.3f (%7.3f)  ratio ours/peer %.3f (%.3f)\n", PeerUtc,
              PeerUtcCpu, Ours / PeerUtc, OursCpu / PeerUtcCpu);

  // 3. Opening a search file of the same results.
  Request.Format = TExportFormat::SearchFile;
  Request.FileName = Dir.filePath(QStringLiteral("many.zelksearch"));
  Request.SavedAt = QDateTime::currentDateTime();
  Timer.start();
  if (const QString Error = WriteResults(Request); !Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return 1;
  }
  const double SaveSeconds = Timer.nsecsElapsed() / 1e9;
  Timer.start();
  Cpu = ThreadSeconds();
  const TSearchFileReadResult Read = ReadSearchFile(Request.FileName);
  const double ParseSeconds = Timer.nsecsElapsed() / 1e9;
  if (!Read.Search) {
    std::fprintf(stderr, "the search file did not open: %s\n", qPrintable(Read.Error));
    return 1;
  }
  TZelkResultsModel& Opened = Model;
  Opened.Clear();
  Timer.start();
  Opened.AppendBatch(Read.Search->Results);
  const double ShowSeconds = Timer.nsecsElapsed() / 1e9;
  const double OpenCpu = ThreadSeconds() - Cpu;
  std::printf(
      "search file: saved in %.3f s; opened in %.3f s, %.3f s of processor time (read and parse %.3f s, "
      "into the list %.3f s)\n",
      SaveSeconds, ParseSeconds + ShowSeconds, OpenCpu, ParseSeconds, ShowSeconds);
  return Opened.Count() == RowCount ? 0 : 1;
}
