"""corvant: a ship's basic data and the platform's string utilities, for
Python, on the library's C interface (corvant/corvant.h) through ctypes.

    import corvant
    with corvant.open("ship.db"):                 # closes at the end of the block
        ship = corvant.BasicData.find_all() or corvant.BasicData()
        ship.CLPP_1 = 185.0                         # columns as attributes ...
        ship["CMouldedBreadth_1"] = 32.26           # ... and as a mapping
        ship.save()
        same = corvant.BasicData.find_by_id(ship.id)  # None when nothing is stored
    corvant.gbk_to_utf8(b"\\xd6\\xd0") == "中".encode()

A failure raises corvant.Error, with the library's result code in .code and
its message. Every function may be called on any thread (the library
releases the interpreter's lock while it works); a record is used by one
thread at a time. The shared library is found through the environment
variable CORVANT_LIBRARY, beside the package, in the prefix the package was
installed with, or by the system's search (see _library.py).
"""

from . import _library
from ._errors import (
    BUSY,
    CANNOT_OPEN,
    ERROR,
    FULL,
    LOCKED,
    MISUSE,
    NO_MEMORY,
    NOT_A_DATABASE,
    NOT_AUTHORISED,
    OK,
    RANGE,
    READ_ONLY,
    Error,
    NoMemory,
)
from ._project import Database, close, open
from ._record import COLUMN_NAMES, BasicData
from ._strings import (
    create_guid,
    curr_time_str,
    date_to,
    double_to_string,
    first_char_index,
    gbk_to_utf8,
    gbk_to_utf8_in_place,
    hex_to_str,
    int_to_string,
    is_sub_str,
    last_char_index,
    long_to_string,
    path_type,
    split_string,
    str_first_lower,
    str_first_upper,
    str_to_lower,
    str_to_upper,
    string_end_with,
    string_replace,
    string_start_with,
    string_to_double,
    string_to_hex,
    string_to_int,
    string_to_long,
    trim_left_space,
    trim_right_space,
    trim_space,
    utf8_to_gbk,
    utf8_to_gbk_in_place,
)

_abi_version = _library.declare("corvant_abi_version", _library.c_int32)
_version = _library.declare("corvant_version", _library.c_text)

# The C interface's number that this package was written for.
ABI_VERSION = 1
if _abi_version() != ABI_VERSION:
    raise ImportError(
        f"corvant: the library at {_library.library._name} has C interface {_abi_version()}, "
        f"this package serves {ABI_VERSION}"
    )

# The library's version, "MAJOR.MINOR.PATCH".
__version__ = _version().decode("ascii")

# The thirty StringHelper members, by their names here.
STRING_FUNCTIONS = (
    "int_to_string", "long_to_string", "double_to_string", "string_to_int", "string_to_long",
    "string_to_double", "gbk_to_utf8", "gbk_to_utf8_in_place", "utf8_to_gbk", "utf8_to_gbk_in_place",
    "string_to_hex", "hex_to_str", "trim_left_space", "trim_right_space", "trim_space", "str_to_lower",
    "str_to_upper", "str_first_lower", "str_first_upper", "first_char_index", "last_char_index",
    "is_sub_str", "string_start_with", "string_end_with", "split_string", "string_replace",
    "create_guid", "curr_time_str", "date_to", "path_type",
)

__all__ = [
    "open", "close", "Database", "BasicData", "COLUMN_NAMES", "Error", "NoMemory", "ABI_VERSION",
    "OK", "ERROR", "BUSY", "LOCKED", "NO_MEMORY", "READ_ONLY", "FULL", "CANNOT_OPEN", "MISUSE",
    "NOT_AUTHORISED", "RANGE", "NOT_A_DATABASE", *STRING_FUNCTIONS,
]
