// Returns a constant and needs no header, not even Low.h.
int LowTop() { return 2; }
