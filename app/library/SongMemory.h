#pragma once
// What the player remembers of each song, in the song library's database: the
// key and tempo the user last chose for it, offered (never forced) when the
// song is opened again. The lyrics encoding chosen is remembered there too
// (app/karaokewindow/LyricsEncodingMenu.h).
#include <string>

#include <QString>

class LibraryDb;
class QMessageBox;
class QWidget;
class SongLibrary;

/// Where songs are remembered: library (the shell's; nil: nothing is
/// remembered), and the window the offers come up over. Also the database of
/// the guide and the lyrics encoding chosen. Handed again with nil before
/// the library goes.
void RememberSongsIn(SongLibrary* library, QWidget* offersOver);
/// The database songs are remembered in; nil without a library or when it
/// cannot be used.
LibraryDb* SongMemoryDb();

/// The song at path (as shown) was opened: a key or tempo remembered for it
/// that is not the song's own is offered in a message that does not wait.
void OfferKeyAndTempoOf(const QString& path);
/// Remembers the engine's key and tempo for the song opened last; called
/// after the user changed either.
void RememberKeyAndTempo();
/// The offer on screen; nil when there is none.
QMessageBox* KeyAndTempoOffer();
/// The bytes of path made absolute, as the library keeps paths.
std::string LibraryPathOf(const QString& path);
