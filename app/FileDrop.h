#pragma once
// Files dropped on either window of the player: the first one is opened.
#include <QByteArray>

class QMimeData;

/// True when a drag carries URLs, so a window accepts it.
bool CarriesUrls(const QMimeData* data);
/// The path of the first dropped URL, as the file system's bytes; empty when
/// the first URL is no local file.
QByteArray FirstDroppedFile(const QMimeData* data);
/// Opens the first dropped file with StartWithFile; false (nothing opened) when
/// the drop gave no file name.
bool OpenFirstDroppedFile(const QMimeData* data);
