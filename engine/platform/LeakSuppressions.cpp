// The leak checker's suppressions for every program that may open a window or a sound device
// (the game and every test): Mesa's GL drivers and D-Bus (reached through SDL's video and audio)
// keep a few allocations until the process ends; they are not ours to free. Only allocations
// made inside those libraries are suppressed, so a leak of our own still fails the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libGLX_mesa\nleak:libdbus-1\nleak:swrast_dri\nleak:libgallium\n"
           "leak:libLLVM\n";
}
