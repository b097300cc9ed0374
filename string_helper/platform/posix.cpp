// The platform seam on POSIX systems (see platform.h).
#include "string_helper/platform/platform.h"

#include "string_helper/cp936.h"

namespace CorvantSpace {
namespace platform {

// ---- Code pages -----------------------------------------------------------

// No system ANSI code page here: it is code page 936 as Windows maps it.
void ansiToUtf8(const char* text, std::size_t n, std::string& out) { cp936::toUtf8(text, n, out); }

void utf8ToAnsi(const char* text, std::size_t n, std::string& out) { cp936::fromUtf8(text, n, out); }

// ---- Clock ----------------------------------------------------------------



// ---- Identifiers ----------------------------------------------------------



// ---- File status ----------------------------------------------------------



}  // namespace platform
}  // namespace CorvantSpace
