#pragma once
// The karaoke window as the player draws the first paragraph of a karaoke
// song with fresh preferences, made offscreen by the same display code (the
// window, the display, the lyrics text and the paragraph screen), to compare
// with what a real screen shows.
#include <string>

#include <QImage>
#include <QSize>

/// The window at size showing the first paragraph of the format-1 karaoke
/// file at songPath, nothing sung; a null image when the song has no lyrics.
/// Starts an offscreen Qt application in this process when none runs.
QImage RenderFirstParagraph(const std::string& songPath, QSize size);
