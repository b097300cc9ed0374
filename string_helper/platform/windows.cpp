// The platform seam on Windows (see platform.h).
#include "string_helper/platform/platform.h"

namespace CorvantSpace {
namespace platform {

// ---- Code pages -----------------------------------------------------------



// ---- Clock ----------------------------------------------------------------



// ---- Identifiers ----------------------------------------------------------



// ---- File status ----------------------------------------------------------



}  // namespace platform
}  // namespace CorvantSpace
