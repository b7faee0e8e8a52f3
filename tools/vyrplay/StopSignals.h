#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to stop: the handler only sets a
// flag and wakes a pipe, and whoever runs the program's loop stops cleanly
// (keys restored, notes released, a half-written render removed).

/// Installs the handlers (once; later calls do nothing).
void InstallStopSignals();
/// True once one of the signals has come.
bool StopSignalled();
/// A descriptor that becomes readable once one of the signals has come, for
/// poll; -1 when the pipe could not be made.
int StopSignalFd();
