/* The start of the MSVC-ABI build of the C host (c_host.c). Microsoft's
 * static start-up code (mainCRTStartup in the MSVC runtime's libraries) is
 * not on this machine; this is the part of it the host needs, on the UCRT
 * that Wine provides: the narrow argv, main, exit (which flushes stdio). */
#include <corecrt_startup.h>
#include <stdlib.h>

int main(int argc, char** argv);

/* Referenced by every MSVC-ABI object that uses floating point. */
int _fltused = 0;

void __cdecl corvant_host_start(void) {
  _configure_narrow_argv(_crt_argv_unexpanded_arguments);
  exit(main(*__p___argc(), *__p___argv()));
}
