#include "ZelkPreviewReader.h"

#include <QMetaObject>

TZelkPreviewReader::TZelkPreviewReader(QObject* Parent) : QObject(Parent) {
  // One read at a time: a superseded read is cancelled, so a second thread
  // would only compete with the newest one for the disk.
  FPool.setMaxThreadCount(1);
}

TZelkPreviewReader::~TZelkPreviewReader() {
  Cancel();
  FPool.waitForDone();
}

void TZelkPreviewReader::Cancel() {
  ++FGeneration;
  FBusy = false;
  if (FCancel) FCancel->store(true, std::memory_order_relaxed);
  FCancel.reset();
  FPool.clear();  // requests not started yet are dropped
}

void TZelkPreviewReader::Request(const QString& Path, const TZelkPreviewQuery& Query, QSize PictureBox) {
  Cancel();
  FBusy = true;
  auto Flag = std::make_shared<std::atomic<bool>>(false);
  FCancel = Flag;
  const std::uint64_t Generation = FGeneration;
  FPool.start([this, Flag, Generation, Path, Query, PictureBox] {
    if (Flag->load(std::memory_order_relaxed)) return;
    TZelkPreviewContent Content = ReadZelkPreview(Path, Query, PictureBox, zelk::TAbortTest(Flag.get()),
                                                  Query.Documents ? DocumentSource() : nullptr);
    if (Flag->load(std::memory_order_relaxed)) return;
    // Queued: runs on the UI thread, or never once this object is gone
    // (the destructor waits for this task first).
    QMetaObject::invokeMethod(
        this, [this, Generation, Content = std::move(Content)] { Deliver(Generation, Content); }, Qt::QueuedConnection);
  });
}

zelk::TDocumentSource* TZelkPreviewReader::DocumentSource() {
  if (!FDocumentSource && FDocumentSources) FDocumentSource = FDocumentSources();
  return FDocumentSource.get();
}

void TZelkPreviewReader::Deliver(std::uint64_t Generation, const TZelkPreviewContent& Content) {
  if (Generation != FGeneration) return;
  FBusy = false;
  emit Ready(Content);
}

#include "moc_ZelkPreviewReader.cpp"
