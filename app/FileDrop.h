#pragma once
// Files dropped on either window of the player: they go to the song queue.
#include <QStringList>

class QMimeData;

/// True when a drag carries URLs, so a window accepts it.
bool CarriesUrls(const QMimeData* data);
/// The local files among the dropped URLs, in order; others (web addresses) are left out.
QStringList DroppedFiles(const QMimeData* data);
/// Opens the dropped files as the queue opens files given at once; false
/// (nothing opened) when the drop named no local file.
bool OpenDroppedFiles(const QMimeData* data);
