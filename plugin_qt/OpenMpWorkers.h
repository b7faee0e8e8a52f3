#pragma once
// FluidSynth loads SoundFont samples in OpenMP parallel regions. GNU OpenMP's
// workers then spin for a while after each region (about 0.2 s of CPU over
// all cores per load, more than a short render costs), and the environment
// variables that would make them wait passively are read only when libgomp
// itself loads, before this code can set them.

/// Keeps the process's OpenMP parallel regions on the calling thread, so that
/// no worker thread starts, unless the user configured OpenMP's threads or
/// waiting (OMP_NUM_THREADS, OMP_MAX_ACTIVE_LEVELS, OMP_WAIT_POLICY,
/// GOMP_SPINCOUNT, ...). Called before each SoundFont load; cheap.
void KeepOpenMpOnCallingThread();
