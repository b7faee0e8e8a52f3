#include "app/FileDrop.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/StartWithFile.h"

bool CarriesUrls(const QMimeData* data) { return data && data->hasUrls(); }

QByteArray FirstDroppedFile(const QMimeData* data) {
  if (!CarriesUrls(data)) return {};
  const QUrl first = data->urls().value(0);
  if (!first.isLocalFile()) return {};
  return QFile::encodeName(first.toLocalFile());
}

bool OpenFirstDroppedFile(const QMimeData* data) {
  const QByteArray path = FirstDroppedFile(data);
  if (path.isEmpty()) return false;
  StartWithFile(path.constData());
  return true;
}
