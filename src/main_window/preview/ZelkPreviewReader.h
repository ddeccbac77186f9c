#pragma once
// Reads previews (ZelkPreviewContent.h) on a background thread, one file at a
// time: a new request cancels the one before it, which stops at its next
// block, and only the content of the newest request is delivered. UI thread
// only; the destructor cancels and waits for the running read.
//
// Documents are read through one document source of the factory given,
// made at the first document and kept (its extractor serves the next ones);
// only the reading thread uses it, one read at a time.

#include "ZelkPreviewContent.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

class TZelkPreviewReader : public QObject {
  Q_OBJECT
public:
  explicit TZelkPreviewReader(QObject* Parent = nullptr);
  ~TZelkPreviewReader() override;

  // Starts reading Path; Ready follows unless another request or Cancel()
  // comes first.
  void Request(const QString& Path, const TZelkPreviewQuery& Query, QSize PictureBox);
  void Cancel();
  // Where the text of documents comes from; set before the first request.
  void SetDocumentSources(zelk::TDocumentSourceFactory Sources) { FDocumentSources = std::move(Sources); }
  // True between a request and its delivery.
  bool Busy() const { return FBusy; }

signals:
  void Ready(const TZelkPreviewContent& Content);

private:
  void Deliver(std::uint64_t Generation, const TZelkPreviewContent& Content);

  // The reading thread's document source (made there, freed after the pool's last task).
  zelk::TDocumentSource* DocumentSource();

  zelk::TDocumentSourceFactory FDocumentSources;
  std::unique_ptr<zelk::TDocumentSource> FDocumentSource;
  QThreadPool FPool;
  std::shared_ptr<std::atomic<bool>> FCancel;  // of the newest request
  std::uint64_t FGeneration = 0;               // UI thread only
  bool FBusy = false;
};
