#pragma once
// What a seek sends before playing on: the chase of the song at the reader's
// position (ChaseIndex), sent to the output.
class ChaseIndex;
class IndReader;

/// Sends index's chase for reader's cursors and sets the engine's tempo. Runs
/// with the engine lock held; allocates (transport thread only).
void ChaseSongState(const ChaseIndex& index, IndReader& reader);
