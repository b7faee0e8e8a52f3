/*
 * Defines the shell's shared pointers and flags with the values they hold before start-up.
 */
#include "app/ShellGlobals.h"

MainDialog* gMainDialog = nullptr;
KaraokeDialog* gKaraokeDialog = nullptr;
CWinKar* gKarDisplay = nullptr;
PlayerSession* gSession = nullptr;

std::atomic<bool> gEndRequested{false};
std::atomic<bool> gBkgThreadEnded{false};
std::atomic<bool> gUpdateProgress{true};
