// FluidSynth loads SoundFont samples on OpenMP threads; libgomp synchronises
// them out of ThreadSanitizer's sight, so its allocations there look like races
// that are not. ThreadSanitizer reads this list at start.
#ifdef __SANITIZE_THREAD__
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
#endif
