// The platform seam on POSIX systems (see platform.h).
#include "string_helper/platform/platform.h"

namespace CorvantSpace {
namespace platform {

// ---- Code pages -----------------------------------------------------------



// ---- Clock ----------------------------------------------------------------



// ---- Identifiers ----------------------------------------------------------



// ---- File status ----------------------------------------------------------



}  // namespace platform
}  // namespace CorvantSpace
