#pragma once
// Helpers the window's tests share: a file written into a test tree, and the
// status text of a search's count and time.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QtTest>

// Writes Content to Path, making the folders it lies in.
inline void WriteFile(const QString& Path, const QByteArray& Content) {
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  File.write(Content);
}

// "找到 N 个对象，用时 S 秒": captures N and S.
inline const QRegularExpression SummaryText(QStringLiteral("^找到 (\\d+) 个对象，用时 (\\d+) 秒$"));
