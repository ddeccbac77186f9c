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
qint64 ProcStatusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The fixture: folders of files that exist, so that the list keeps them.
// The feed cycles over them until it holds the asked number of paths; each
// batch walks the folders in order, as a search does.
struct TFixture {
    QStringList Folders;  // ending with "/"
    QStringList Names;
    int FilesPerFolder = 10;

    void Create(const QString& root, int folderCount)
    {
        for (int f = 0; f < folderCount; ++f) {
            const QString folder = QStringLiteral("%1/projects/area_%2/module_%3_sources/")
                                       .arg(root)
                                       .arg(f / 100, 3, 10, QLatin1Char('0'))
                                       .arg(f, 5, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            Folders.append(folder);
        }
        for (int n = 0; n < FilesPerFolder; ++n)
            Names.append(QStringLiteral("quarterly_report_%1_final.txt").arg(n, 3, 10, QLatin1Char('0')));
        for (const QString& folder : Folders)
            for (const QString& name : Names) {
                QFile file(folder + name);
                if (!file.open(QIODevice::WriteOnly))
                    qFatal("cannot create %s", qPrintable(folder + name));
            }
    }

    TZelkResultBatch MakeBatch(qint64 first, int count, qint64* utf8Bytes) const
    {
        TZelkResultBatch batch;
        batch.reserve(count);
        for (qint64 i = first; i < first + count; ++i) {
            const qint64 file = i % (qint64(Folders.size()) * FilesPerFolder);
            const QString& folder = Folders[int(file / FilesPerFolder)];
            const QString& name = Names[int(file % FilesPerFolder)];
            batch.append({folder, name});
            *utf8Bytes += folder.toUtf8().size() + name.toUtf8().size();
        }
        return batch;
    }
};

// CPU time of the calling thread, in milliseconds: the machine may be
// shared, so wall time alone says little.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop for the rest of the interval and answers the longest
// gap between two ticks of a 5 ms timer: how long the window stalled.
qint64 IdleUntil(QElapsedTimer& since, int intervalMs)
{
    qint64 longest = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = qMax(longest, gap.restart());
    });
    ticker.start();
    while (since.elapsed() < intervalMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return qMax(longest, gap.elapsed());
}

struct TSideFigures {
    double WorstBatchMs = 0;
    double TotalInsertMs = 0;
    double TotalInsertCpuMs = 0;
    qint64 WorstStallMs = 0;
    qint64 MemoryBytes = 0;  // peak RSS growth over the empty window
    int Rows = 0;
};

TSideFigures RunOurs(const TOptions& options, const TFixture& fixture, qint64* pathBytes)
{
    TZelkExplorerListView list;
    list.resize(900, 600);
    list.show();
    QCoreApplication::processEvents();
    const qint64 baseline = ProcStatusBytes("VmRSS:");

    TSideFigures figures;
    std::printf("ours: TZelkExplorerListView (details view), batches of %d\n", options.Batch);
    std::printf("%8s %12s %12s %12s %14s\n", "batch", "insert ms", "(cpu ms)", "stall ms", "rows");
    for (qint64 first = 0; first < options.Paths; first += options.Batch) {
        const int count = int(qMin<qint64>(options.Batch, options.Paths - first));
        const TZelkResultBatch batch = fixture.MakeBatch(first, count, pathBytes);
        QElapsedTimer interval;
        interval.start();
        QElapsedTimer insert;
        insert.start();
        const double cpuBefore = ThreadCpuMs();
        list.AddResultItems(batch);
        const double cpuMs = ThreadCpuMs() - cpuBefore;
        const double insertMs = double(insert.nsecsElapsed()) / 1e6;
        const qint64 stall = IdleUntil(interval, options.IntervalMs);
        figures.WorstBatchMs = qMax(figures.WorstBatchMs, insertMs);
        figures.TotalInsertMs += insertMs;
        figures.TotalInsertCpuMs += cpuMs;
        figures.WorstStallMs = qMax(figures.WorstStallMs, stall);
        std::printf("%8lld %12.2f %12.2f %12lld %14d\n", first / options.Batch + 1, insertMs, cpuMs, stall,
                    list.Count());
    }
    QElapsedTimer wait;
    wait.start();
    while (list.Model()->DetailsPending() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    figures.Rows = list.Count();
    figures.MemoryBytes = ProcStatusBytes("VmHWM:") - baseline;
    std::printf("model's own estimate of its memory: %.1f MB\n", double(list.Model()->MemoryBytes()) / 1e6);

    // What the user may ask for once the list is full.
    QElapsedTimer timer;
    timer.start();
    list.ArrangeByMenuTag(0);
    std::printf("sort by name (descending), %d rows: %lld ms\n", list.Count(), timer.restart());
    list.ArrangeByMenuTag(TZelkExplorerListView::FolderMenuTag);
    std::printf("sort by folder (location): %lld ms\n", timer.restart());
    list.ArrangeByMenuTag(1);
    std::printf("sort by size: %lld ms\n", timer.restart());
    list.DetailsView()->selectAll();
    std::printf("select all and selection text \"%s\": %lld ms\n", qPrintable(list.SelectionText()),
                timer.restart());
    list.SetViewStyle(lvsLargeIcon);
    QCoreApplication::processEvents();
    std::printf("switch to large icons: %lld ms\n", timer.restart());
    list.Clear();
    std::printf("clear: %lld ms\n", timer.restart());
    return figures;
}

TSideFigures RunPeer(const TOptions& options, const TFixture& fixture)
{
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();
    const qint64 baseline = ProcStatusBytes("VmRSS:");
    TSideFigures figures;
    qint64 ignored = 0;
    QStringList all;
    for (qint64 first = 0; first < options.Paths; first += options.Batch) {
        const int count = int(qMin<qint64>(options.Batch, options.Paths - first));
        const TZelkResultBatch batch = fixture.MakeBatch(first, count, &ignored);
        QElapsedTimer interval;
        interval.start();
        QElapsedTimer insert;
        insert.start();
        const double cpuBefore = ThreadCpuMs();
        // The plain way that stays fast: append to the list, hand it over
        // (one model reset per batch; inserting rows and setting each text
        // costs one dataChanged per row and is a hundred times slower).
        for (const TZelkResultPath& path : batch)
            all.append(path.Folder + path.Name);
        model.setStringList(all);
        figures.TotalInsertCpuMs += ThreadCpuMs() - cpuBefore;
        const double insertMs = double(insert.nsecsElapsed()) / 1e6;
        const qint64 stall = IdleUntil(interval, options.IntervalMs);
        figures.WorstBatchMs = qMax(figures.WorstBatchMs, insertMs);
        figures.TotalInsertMs += insertMs;
        figures.WorstStallMs = qMax(figures.WorstStallMs, stall);
    }
    figures.Rows = model.rowCount();
    figures.MemoryBytes = ProcStatusBytes("VmHWM:") - baseline;
    return figures;
}

TOptions ParseOptions(const QStringList& arguments)
{
    TOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString value = arguments.value(i + 1);
        if (argument == QLatin1String("--paths"))
            options.Paths = value.toInt(), ++i;
        else if (argument == QLatin1String("--batch"))
            options.Batch = value.toInt(), ++i;
        else if (argument == QLatin1String("--interval"))
            options.IntervalMs = value.toInt(), ++i;
        else if (argument == QLatin1String("--peer-root"))
            options.Peer = true, options.Root = value, ++i;
    }
    options.Paths = qMax(1, options.Paths);
    options.Batch = qMax(1, options.Batch);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TOptions options = ParseOptions(app.arguments());
    constexpr int FolderCount = 2000;

    if (options.Peer) {
        // Child process: the fixture exists already under the given root.
        TFixture fixture;
        fixture.Folders.reserve(FolderCount);
        for (int f = 0; f < FolderCount; ++f)
            fixture.Folders.append(QStringLiteral("%1/projects/area_%2/module_%3_sources/")
                                       .arg(options.Root)
                                       .arg(f / 100, 3, 10, QLatin1Char('0'))
                                       .arg(f, 5, 10, QLatin1Char('0')));
        for (int n = 0; n < fixture.FilesPerFolder; ++n)
            fixture.Names.append(QStringLiteral("quarterly_report_%1_final.txt").arg(n, 3, 10, QLatin1Char('0')));
        const TSideFigures peer = RunPeer(options, fixture);
        std::printf("%.3f %.3f %lld %lld %d %.3f\n", peer.WorstBatchMs, peer.TotalInsertMs, peer.WorstStallMs,
                    peer.MemoryBytes, peer.Rows, peer.TotalInsertCpuMs);
        return 0;
    }

    QTemporaryDir root;
    TFixture fixture;
    fixture.Create(root.path(), FolderCount);
    std::printf("fixture: %d files in %d folders; the feed cycles over them\n",
                int(fixture.Folders.size()) * fixture.FilesPerFolder, int(fixture.Folders.size()));

    qint64 pathBytes = 0;
    const TSideFigures ours = RunOurs(options, fixture, &pathBytes);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--paths", QString::number(options.Paths), "--batch", QString::number(options.Batch),
                 "--interval", QString::number(options.IntervalMs), "--peer-root", root.path()});
    child.waitForFinished(-1);
    TSideFigures peer;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 6) {
        peer.WorstBatchMs = fields[0].toDouble();
        peer.TotalInsertMs = fields[1].toDouble();
        peer.WorstStallMs = fields[2].toLongLong();
        peer.MemoryBytes = fields[3].toLongLong();
        peer.Rows = fields[4].toInt();
        peer.TotalInsertCpuMs = fields[5].toDouble();
    }

    auto mb = [](qint64 bytes) { return double(bytes) / 1e6; };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\n%d paths in batches of %d, one batch every %d ms\n", options.Paths, options.Batch,
                options.IntervalMs);
    std::printf("bytes of the paths themselves (UTF-8): %.1f MB\n", mb(pathBytes));
    std::printf("%-34s %14s %14s %10s\n", "", "ours", "peer", "ours/peer");
    std::printf("%-34s %14.2f %14.2f %10.2f\n", "worst batch insert (ms)", ours.WorstBatchMs, peer.WorstBatchMs,
                ratio(ours.WorstBatchMs, peer.WorstBatchMs));
    std::printf("%-34s %14.2f %14.2f %10.2f\n", "mean batch insert (ms)",
                ours.TotalInsertMs * options.Batch / options.Paths, peer.TotalInsertMs * options.Batch / options.Paths,
                ratio(ours.TotalInsertMs, peer.TotalInsertMs));
    std::printf("%-34s %14.2f %14.2f %10.2f\n", "mean batch insert, CPU (ms)",
                ours.TotalInsertCpuMs * options.Batch / options.Paths,
                peer.TotalInsertCpuMs * options.Batch / options.Paths,
                ratio(ours.TotalInsertCpuMs, peer.TotalInsertCpuMs));
    std::printf("%-34s %14lld %14lld %10.2f\n", "longest event-loop stall (ms)", ours.WorstStallMs,
                peer.WorstStallMs, ratio(double(ours.WorstStallMs), double(peer.WorstStallMs)));
    std::printf("%-34s %14.1f %14.1f %10.2f\n", "peak memory growth (MB)", mb(ours.MemoryBytes),
                mb(peer.MemoryBytes), ratio(double(ours.MemoryBytes), double(peer.MemoryBytes)));
    std::printf("%-34s %14.2f %14.2f\n", "memory / bytes of the paths", ratio(double(ours.MemoryBytes), double(pathBytes)),
                ratio(double(peer.MemoryBytes), double(pathBytes)));
    std::printf("%-34s %14d %14d\n", "rows at the end", ours.Rows, peer.Rows);
    std::printf("peer: a plain QStringListModel with a QListView, the full paths as QStrings, setStringList per batch\n");
    return 0;
}
