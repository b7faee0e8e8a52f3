/*
 * Reduces a drop's URLs to local paths and hands them on in one call; a drag accepted for its URLs
 * may still open nothing.
 */
#include "app/mainwindow/FileDrop.h"

#include <QMimeData>
#include <QUrl>


// Null counts as carrying none, which also covers DroppedFiles.
bool CarriesUrls(const QMimeData* data) { return data && data->hasUrls(); }

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!CarriesUrls(data)) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  return files;
}

bool OpenDroppedFiles(const QMimeData* data, const std::function<void(const QStringList&)>& open) {
  const QStringList files = DroppedFiles(data);
  if (files.isEmpty() || !open) return false;
  open(files);
  return true;
}
