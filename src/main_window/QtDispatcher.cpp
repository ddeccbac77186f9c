/*
 * Runs posted work on the thread that created the dispatcher by queuing each function as a
 * meta-call on a private receiver. ProcessPending flushes those calls synchronously.
 */
#include "QtDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

TQtDispatcher::TQtDispatcher() : FReceiver(std::make_unique<QObject>()) {}

TQtDispatcher::~TQtDispatcher() = default;

void TQtDispatcher::Post(std::function<void()> Work) {
  QMetaObject::invokeMethod(FReceiver.get(), std::move(Work), Qt::QueuedConnection);
}

void TQtDispatcher::ProcessPending() { QCoreApplication::sendPostedEvents(FReceiver.get(), QEvent::MetaCall); }
