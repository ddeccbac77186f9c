#pragma once
// Helpers the window's tests share: a file written into a test tree and read
// back, the fields of a name search, and the status text of a search's count
// and time.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QtTest>

#include "resultdata/SearchFields.h"

// Writes Content to Path, making the folders it lies in.
inline void WriteFile(const QString& Path, const QByteArray& Content) {
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  File.write(Content);
}

// The bytes of the file at Path; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A search for names matching Mask in Location and its subfolders.
inline TSearchFields SubfolderSearch(const QString& Mask, const QString& Location) {
  TSearchFields Fields;
  Fields.Mask = Mask;
  Fields.Location = Location;
  Fields.Subfolders = true;
  return Fields;
}

// "找到 N 个对象，用时 S 秒": captures N and S.
inline const QRegularExpression SummaryText(QStringLiteral("^找到 (\\d+) 个对象，用时 (\\d+) 秒$"));
