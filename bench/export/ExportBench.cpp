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

#include "ZelkResultsModel.h"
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

namespace {

using namespace zelk::saved;

const char* const Extensions[] = {"txt", "cpp", "h", "png", "pdf", "md", "json", "jpg"};

TZelkResultBatch MakeBatch(int Rows)
{
    TZelkResultBatch Batch;
    Batch.reserve(Rows);
    QString Folder;
    for (int I = 0; I < Rows; ++I) {
        if (I % 100 == 0)
            Folder = QStringLiteral("/home/用户/项目/模块%1/源代码 %2/").arg(I / 5000).arg(I / 100);
        QString Name = QStringLiteral("报告_%1.%2").arg(I).arg(QLatin1String(Extensions[I % 8]));
        if (I % 1000 == 0)
            Name = QStringLiteral("a, \"quoted\" name %1.txt").arg(I);
        Batch.append({Folder, Name});
    }
    return Batch;
}

// Gives every row of the copy details, as if the list had read them.
std::shared_ptr<TZelkResultsSnapshot> WithDetails(std::shared_ptr<const TZelkResultsSnapshot> Rows)
{
    auto Copy = std::make_shared<TZelkResultsSnapshot>(*Rows);
    int64_t Time = 1600000000;
    for (size_t I = 0; I < Copy->Rows.size(); ++I) {
        TZelkSnapshotRow& Row = Copy->Rows[I];
        Row.Known = true;
        Row.Attributes = faArchive;
        Row.Size = int64_t(I * 7919 % 100000000);
        Time += 37;
        Row.Modified = Row.Created = Row.Accessed = Time;
    }
    return Copy;
}

QString Quoted(QStringView Field)
{
    if (!Field.contains(u',') && !Field.contains(u'"') && !Field.contains(u'\n') && !Field.contains(u'\r'))
        return Field.toString();
    QString Text = Field.toString();
    Text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Text + u'"';
}

// The peer: the rows written with QTextStream, as one would at first.
double PeerCsvSeconds(const TZelkResultsSnapshot& Rows, const QString& FileName)
{
    QElapsedTimer Timer;
    Timer.start();
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return -1;
    QTextStream Out(&File);
    Out.setGenerateByteOrderMark(true);
    Out << "名称,大小,类型,修改日期\r\n";
    QMimeDatabase MimeDb;
    QHash<QString, QString> Types;
    for (const TZelkSnapshotRow& Row : Rows.Rows) {
        const QStringView Name = Rows.Name(Row);
        const QString Extension = TZelkTypeCache::ExtensionOf(Name).toString().toLower();
        auto Type = Types.find(Extension);
        if (Type == Types.end())
            Type = Types.insert(Extension, TZelkTypeCache::Describe(Name, false, MimeDb));
        Out << Quoted(Name) << ',' << Row.Size << ',' << Quoted(*Type) << ','
            << QDateTime::fromSecsSinceEpoch(Row.Modified).toOffsetFromUtc(
                   QDateTime::fromSecsSinceEpoch(Row.Modified).offsetFromUtc()).toString(Qt::ISODate)
            << "\r\n";
    }
    Out.flush();
    return File.commit() ? Timer.nsecsElapsed() / 1e9 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    int RowCount = 1000000;
    for (int I = 1; I + 1 < argc; ++I)
        if (QByteArray(argv[I]) == "--rows")
            RowCount = QByteArray(argv[I + 1]).toInt();
    QTemporaryDir Dir;
    if (!Dir.isValid())
        return 1;

    const TZelkResultBatch Batch = MakeBatch(RowCount);
    TZelkResultsModel Model;
    Model.AppendBatch(Batch);

    // 1. The copy on the window's thread.
    QElapsedTimer Timer;
    Timer.start();
    const auto Snapshot = Model.Snapshot();
    const double SnapshotMs = Timer.nsecsElapsed() / 1e6;
    std::printf("rows: %d\n", RowCount);
    std::printf("copy of the list on the window's thread: %.1f ms\n", SnapshotMs);

    // 2. CSV: ours beside QTextStream (the peer first, then ours, then both
    // again; the better of each is kept, so that the page cache treats both alike).
    const auto Rows = WithDetails(Snapshot);
    TExportRequest Request;
    Request.Format = TExportFormat::Csv;
    Request.FileName = Dir.filePath(QStringLiteral("ours.csv"));
    Request.Rows = Rows;
    Request.Columns = {rcName, rcSize, rcType, rcModified};
    double Ours = 1e9, Peer = 1e9;
    for (int Round = 0; Round < 2; ++Round) {
        Peer = std::min(Peer, PeerCsvSeconds(*Rows, Dir.filePath(QStringLiteral("peer.csv"))));
        Timer.start();
        if (!WriteResults(Request).isEmpty())
            return 1;
        Ours = std::min(Ours, Timer.nsecsElapsed() / 1e9);
    }
    std::printf("CSV, %d rows x 4 columns: ours %.3f s, QTextStream loop %.3f s, ratio %.2f (%.0f MB)\n", RowCount,
                Ours, Peer, Ours / Peer, QFileInfo(Request.FileName).size() / 1e6);

    // 3. Opening a search file of the same results.
    Request.Format = TExportFormat::SearchFile;
    Request.FileName = Dir.filePath(QStringLiteral("many.zelksearch"));
    Timer.start();
    if (!WriteResults(Request).isEmpty())
        return 1;
    const double SaveSeconds = Timer.nsecsElapsed() / 1e9;
    Timer.start();
    const TSearchFileReadResult Read = ReadSearchFile(Request.FileName);
    const double ParseSeconds = Timer.nsecsElapsed() / 1e9;
    if (!Read.Search)
        return 1;
    TZelkResultsModel Opened;
    Timer.start();
    Opened.AppendBatch(Read.Search->Results);
    const double ShowSeconds = Timer.nsecsElapsed() / 1e9;
    std::printf("search file: saved in %.3f s; opened in %.3f s (read and parse %.3f s, into the list %.3f s)\n",
                SaveSeconds, ParseSeconds + ShowSeconds, ParseSeconds, ShowSeconds);
    return Opened.Count() == RowCount ? 0 : 1;
}
