#pragma once
// The engine's dispatcher on Qt: Post queues work as a queued invocation on a
// receiver object of the thread that creates the dispatcher (the UI thread);
// ProcessPending delivers the invocations posted so far. Work still queued
// when the dispatcher goes is dropped with its receiver.

#include "search/Dispatcher.h"

#include <QObject>

#include <memory>

class TQtDispatcher final : public zelk::TDispatcher {
public:
  TQtDispatcher();
  ~TQtDispatcher() override;

  void Post(std::function<void()> Work) override;
  void ProcessPending() override;

private:
  std::unique_ptr<QObject> FReceiver;
};
