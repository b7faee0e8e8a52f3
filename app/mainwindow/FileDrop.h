#pragma once
// Files dropped on either window of the player: they go to the song queue.
#include <functional>

#include <QStringList>

class QMimeData;

/// True when a drag carries URLs, so a window accepts it.
bool CarriesUrls(const QMimeData* data);
/// The local files among the dropped URLs, in order; others (web addresses) are left out.
QStringList DroppedFiles(const QMimeData* data);
/// Gives the dropped files to open (the queue's Open: files given at once);
/// false (nothing opened) when the drop named no local file or there is no open.
bool OpenDroppedFiles(const QMimeData* data, const std::function<void(const QStringList&)>& open);
