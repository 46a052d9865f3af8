// Mesa's GL drivers and D-Bus (reached through SDL) keep a few allocations until the process
// ends; they are not this program's to free. SDL is left running to the end so the driver
// stays loaded and its allocations can be told apart from ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libGLX_mesa\nleak:libdbus-1\nleak:swrast_dri\nleak:libgallium\n"
           "leak:libLLVM\n";
}
