// Linked into test programs that start PortAudio. ALSA loads its plugins (pulse, jack,
// oss, ...) when PortAudio starts, and their libraries keep allocations from their own
// start-up code until the process ends: not ours to free, so the leak checker is told.
// Full stacks (slow unwinding) are needed to see through the plugins to snd_dlopen.
// Both functions are only consulted in sanitizer builds.

extern "C" const char* __lsan_default_suppressions() { return "leak:snd_dlopen\n"; }

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
