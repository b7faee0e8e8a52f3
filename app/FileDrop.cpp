/*
 * Picks the local paths out of dropped data and passes them to the queue player in one Open call,
 * so that it sees them as one group. Null data counts as a drop without URLs.
 */
#include "app/FileDrop.h"

#include <QMimeData>
#include <QUrl>

#include "app/queue/QueuePlayer.h"

bool CarriesUrls(const QMimeData* data) { return data && data->hasUrls(); }

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!CarriesUrls(data)) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  return files;
}

bool OpenDroppedFiles(const QMimeData* data) {
  const QStringList files = DroppedFiles(data);
  if (files.isEmpty() || !gQueuePlayer) return false;
  gQueuePlayer->Open(files);
  return true;
}
