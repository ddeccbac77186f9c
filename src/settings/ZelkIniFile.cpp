/*
 * Implements the shared ini operations on top of TIniText, plus disk storage for TZelkIniFile.
 * Every call parses a fresh TIniText from CurrentText; writes are checked with CheckWrite, applied
 * to that parsed copy and then either kept in FPending while a batch is open or passed at once to
 * the subclass's SaveText. FUpdateDepth counts nested BeginUpdate calls, and FPendingChanged
 * records whether any batched write altered the text.
 */
#include "ZelkIniFile.h"

#include "ZelkIniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

using zelk::ini::TIniText;

namespace {

[[noreturn]] void Fail(const QString& FileName, const QString& Why) {
  const QString Where = FileName.isEmpty() ? QStringLiteral("the in-memory ini table") : FileName;
  throw EIniFileException(QStringLiteral("Unable to write to %1: %2").arg(Where, Why).toStdString());
}

}  // namespace

QString TZelkCustomIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
  return TIniText(CurrentText()).Read(Section, Ident).value_or(Default);
}

int TZelkCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
  const auto Stored = TIniText(CurrentText()).Read(Section, Ident);
  if (!Stored) return Default;
  return zelk::ini::ParseInteger(*Stored).value_or(Default);
}

bool TZelkCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
  // The default goes in as 1 or 0, so a missing or non-integer value gives it back, and any stored
  // nonzero integer, such as "2" or "-1", reads as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TZelkCustomIniFile::ReadSection(const QString& Section, QStringList& Strings) const {
  Strings = TIniText(CurrentText()).Keys(Section);
}

QStringList TZelkCustomIniFile::ReadSection(const QString& Section) const { return TIniText(CurrentText()).Keys(Section); }

bool TZelkCustomIniFile::SectionExists(const QString& Section) const {
  return TIniText(CurrentText()).HasSection(Section);
}

bool TZelkCustomIniFile::ValueExists(const QString& Section, const QString& Ident) const {
  return TIniText(CurrentText()).Read(Section, Ident).has_value();
}

// Inside a batch, before its first write, FPending is still empty, so reads go to the store
// itself.
QByteArray TZelkCustomIniFile::CurrentText() const { return FPending ? *FPending : LoadText(); }

void TZelkCustomIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  if (const QString Why = zelk::ini::CheckWrite(Section, Ident, Value); !Why.isEmpty()) Fail(FFileName, Why);
  // The first write in a batch loads the text once; later writes in the same batch build on
  // FPending.
  if (FUpdateDepth > 0 && !FPending) FPending = LoadTextForUpdate();
  TIniText Text(FPending ? *FPending : LoadTextForUpdate());
  const QByteArray Before = Text.Text();
  Text.Write(Section, Ident, Value);
  // A write that leaves the text byte for byte the same neither saves nor marks the batch changed.
  if (Text.Text() == Before) return;
  if (FPending) {
    FPending = Text.Text();
    FPendingChanged = true;
  } else {
    SaveText(Text.Text());
  }
}

void TZelkCustomIniFile::BeginUpdate() { ++FUpdateDepth; }

void TZelkCustomIniFile::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing; inner ones only count down.
  if (FUpdateDepth == 0 || --FUpdateDepth > 0) return;
  // FPending and the flag are cleared before SaveText, so a save that throws still ends the batch.
  std::optional<QByteArray> Pending = std::exchange(FPending, std::nullopt);
  if (std::exchange(FPendingChanged, false) && Pending) SaveText(*Pending);
}

void TZelkCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

void TZelkCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TZelkIniFile::LoadText() const {
  QFile File(FileName());
  // A missing or unreadable file reads as empty, so every read gives its default.
  if (!File.open(QIODevice::ReadOnly)) return QByteArray();
  return File.readAll();
}

QByteArray TZelkIniFile::LoadTextForUpdate() const {
  QFile File(FileName());
  // A missing file counts as empty; an existing one that cannot be read fully throws rather than
  // be replaced.
  if (!File.exists()) return QByteArray();
  if (!File.open(QIODevice::ReadOnly))
    Fail(FileName(), QStringLiteral("the file cannot be read: ") + File.errorString());
  QByteArray Text = File.readAll();
  if (File.error() != QFileDevice::NoError)
    Fail(FileName(), QStringLiteral("the file cannot be read: ") + File.errorString());
  return Text;
}

void TZelkIniFile::SaveText(const QByteArray& Text) {
  const QString Folder = QFileInfo(FileName()).absolutePath();
  if (!QDir().mkpath(Folder)) Fail(FileName(), QStringLiteral("the folder cannot be created"));
  // QSaveFile writes a temporary file beside the target and renames it over the
  // target on commit; until then the old file is untouched. Unbuffered, so that
  // a short write (a full disk) shows in the count that write() returns: a
  // buffered QFileDevice drops the rest of a short write without an error.
  QSaveFile File(FileName());
  if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Fail(FileName(), File.errorString());
  if (File.write(Text) != Text.size()) {
    const QString Why = File.error() != QFileDevice::NoError ? File.errorString() : QStringLiteral("the disk is full");
    // Discards the temporary file, so the target keeps its old contents.
    File.cancelWriting();
    Fail(FileName(), Why);
  }
  if (!File.commit()) Fail(FileName(), File.errorString());
}
