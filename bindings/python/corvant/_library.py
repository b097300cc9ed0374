"""The shared library and the C functions of corvant/corvant.h, as ctypes
sees them.

The library is looked for, in this order:

1. the file that the environment variable CORVANT_LIBRARY names (when it is
   set, nothing else is tried: a wrong path is an error, never a fallback);
2. the package's own folder (a copy of the library placed beside it);
3. the installed library of the same prefix: an installation writes the
   package's way to it into _installed.py;
4. the system's search (LD_LIBRARY_PATH, the linker cache; PATH on Windows).
"""

import ctypes
import os
import sys
from pathlib import Path

LIBRARY_VARIABLE = "CORVANT_LIBRARY"

# The file names of the library and of the persistence library it needs, as
# the installation wrote them (their ABI number included), or else the names
# of this platform's build.
try:
    from ._installed import LIBRARY_FILE, LIBRARY_FOLDER, PERSISTENCE_FILE
except ImportError:
    LIBRARY_FOLDER = None
    if sys.platform == "win32":
        LIBRARY_FILE, PERSISTENCE_FILE = "corvant_basicdata.dll", "corvant_persistence.dll"
    elif sys.platform == "darwin":
        LIBRARY_FILE, PERSISTENCE_FILE = "libcorvant_basicdata.dylib", "libcorvant_persistence.dylib"
    else:
        LIBRARY_FILE, PERSISTENCE_FILE = "libcorvant_basicdata.so", "libcorvant_persistence.so"


def _candidates():
    """Where the library may be, in the order of the module's description."""
    explicit = os.environ.get(LIBRARY_VARIABLE)
    if explicit:
        return [explicit]
    package_folder = Path(__file__).resolve().parent
    folders = [package_folder]
    if LIBRARY_FOLDER is not None:
        folders.append((package_folder / LIBRARY_FOLDER).resolve())
    found = [str(folder / LIBRARY_FILE) for folder in folders if (folder / LIBRARY_FILE).is_file()]
    return found + [LIBRARY_FILE]


def _load_beside(candidate):
    """Loads the library at `candidate`, with the persistence library beside
    it loaded first: an installed library carries no search path of its own
    to its sibling, which the system's search may not find."""
    path = Path(candidate)
    if len(path.parts) > 1 and (path.parent / PERSISTENCE_FILE).is_file():
        ctypes.CDLL(str(path.parent / PERSISTENCE_FILE))
    return ctypes.CDLL(candidate)


def _load():
    reasons = []
    for candidate in _candidates():
        try:
            return _load_beside(candidate)
        except OSError as error:
            reasons.append(f"{candidate}: {error}")
    raise ImportError(
        "corvant: cannot load the corvant_basicdata library (set "
        + LIBRARY_VARIABLE
        + " to its path); tried:\n  "
        + "\n  ".join(reasons)
    )


library = _load()

# Fixed-width types of the header.
c_int32 = ctypes.c_int32
c_int64 = ctypes.c_int64
c_double = ctypes.c_double
c_size_t = ctypes.c_size_t
c_text = ctypes.c_char_p  # NUL-terminated UTF-8 in; a result the library keeps
c_buffer = ctypes.c_void_p  # a buffer that the caller frees with corvant_free
c_handle = ctypes.c_void_p
p_size_t = ctypes.POINTER(ctypes.c_size_t)
p_double = ctypes.POINTER(ctypes.c_double)
p_handle = ctypes.POINTER(ctypes.c_void_p)


def declare(name, result, *arguments):
    """The C function `name` with its result and argument types."""
    function = getattr(library, name)
    function.restype = result
    function.argtypes = list(arguments)
    return function
