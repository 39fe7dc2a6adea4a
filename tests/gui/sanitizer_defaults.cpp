// The sanitizers' view of the window tests. Qt WebEngine's bundled Chromium frees some objects
// through a base type (a size mismatch, not a wrong free), and fontconfig and D-Bus keep caches
// for the life of the process: none of it is ours, so only those libraries are excused.

extern "C" {

const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libQt6WebEngineCore.so\n";
}

}
