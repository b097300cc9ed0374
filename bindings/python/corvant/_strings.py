"""The thirty StringHelper members, bytes in and bytes out.

Each function gives what its member gives (string_helper/StringHelper.h
holds the contracts); the names are those of corvant/corvant.h without the
"corvant_" prefix. Texts are bytes-like objects (bytes, bytearray,
memoryview): NULs are allowed, and a str is refused with a TypeError, so that
no encoding is ever chosen silently. Results are new bytes. A failure of the
library (memory ran out) raises corvant.Error (corvant.NoMemory).
"""

import ctypes
import numbers

from . import _library as native
from ._errors import check, last_error
from ._project import encode_path

_int32 = native.c_int32
_size = native.c_size_t
_text = native.c_text
_buffer = native.c_buffer
_length = native.p_size_t
_writable = ctypes.c_void_p  # a buffer of the caller's that the library rewrites

_free = native.declare("corvant_free", None, native.c_buffer)


def _declare_text_result(name, *arguments):
    return native.declare(name, _buffer, *arguments, _length)


_int_to_string = _declare_text_result("corvant_int_to_string", _int32)
_long_to_string = _declare_text_result("corvant_long_to_string", _int32)
_double_to_string = _declare_text_result("corvant_double_to_string", native.c_double)
_string_to_int = native.declare("corvant_string_to_int", _int32, _text, _size)
_string_to_long = native.declare("corvant_string_to_long", _int32, _text, _size)
_string_to_double = native.declare("corvant_string_to_double", native.c_double, _text, _size)
_gbk_to_utf8 = _declare_text_result("corvant_gbk_to_utf8", _text, _size)
_gbk_to_utf8_in_place = native.declare("corvant_gbk_to_utf8_in_place", _int32, _writable, _size, _length)
_utf8_to_gbk = _declare_text_result("corvant_utf8_to_gbk", _text, _size)
_utf8_to_gbk_in_place = native.declare("corvant_utf8_to_gbk_in_place", _int32, _writable, _size, _length)
_string_to_hex = _declare_text_result("corvant_string_to_hex", _text, _size)
_hex_to_str = _declare_text_result("corvant_hex_to_str", _text, _size)
_trim_left_space = native.declare("corvant_trim_left_space", _int32, _writable, _size, _length)
_trim_right_space = native.declare("corvant_trim_right_space", _int32, _writable, _size, _length)
_trim_space = native.declare("corvant_trim_space", _int32, _writable, _size, _length)
_str_to_lower = _declare_text_result("corvant_str_to_lower", _text, _size)
_str_to_upper = _declare_text_result("corvant_str_to_upper", _text, _size)
_str_first_lower = _declare_text_result("corvant_str_first_lower", _text, _size)
_str_first_upper = _declare_text_result("corvant_str_first_upper", _text, _size)
_first_char_index = native.declare("corvant_first_char_index", _int32, _text, _size, _int32)
_last_char_index = native.declare("corvant_last_char_index", _int32, _text, _size, _int32)
_is_sub_str = native.declare("corvant_is_sub_str", _int32, _text, _size, _text, _size)
_string_start_with = native.declare("corvant_string_start_with", _int32, _text, _size, _text, _size)
_string_end_with = native.declare("corvant_string_end_with", _int32, _text, _size, _text, _size)
_split_string = native.declare("corvant_split_string", native.c_handle, _text, _size, _text)
_list_count = native.declare("corvant_string_list_count", _size, native.c_handle)
_list_get = native.declare("corvant_string_list_get", ctypes.c_void_p, native.c_handle, _size, _length)
_list_free = native.declare("corvant_string_list_free", None, native.c_handle)
_string_replace = native.declare(
    "corvant_string_replace", _int32, _writable, _size, _size, _text, _size, _text, _size, _length
)
_create_guid = _declare_text_result("corvant_create_guid")
_curr_time_str = _declare_text_result("corvant_curr_time_str", _int32)
_date_to = _declare_text_result("corvant_date_to", _int32)
_path_type = native.declare("corvant_path_type", _int32, _text)


# ---- arguments and results ---------------------------------------------------


def _bytes(value, what="text"):
    """A bytes-like argument as bytes (bytes itself is passed without a copy)."""
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        raise TypeError(f"the {what} is bytes, not str: encode it first (UTF-8 or GBK)")
    try:
        return bytes(memoryview(value))
    except TypeError:
        raise TypeError(f"the {what} is a bytes-like object, not {type(value).__name__}") from None


def _int32_argument(value, what):
    """An int of 32 bits; OverflowError beyond, TypeError for another type."""
    if not isinstance(value, numbers.Integral):
        raise TypeError(f"{what} is an int, not {type(value).__name__}")
    if not -(2**31) <= value < 2**31:
        raise OverflowError(f"{what} {value} is beyond 32 bits")
    return int(value)


def _byte_argument(value):
    """A byte to search for: an int 0-255 or a bytes object of one byte."""
    if isinstance(value, (bytes, bytearray)):
        if len(value) != 1:
            raise ValueError(f"a single byte is searched for, not {len(value)}")
        return value[0]
    if isinstance(value, numbers.Integral) and 0 <= value <= 255:
        return int(value)
    raise ValueError(f"a byte is an int 0-255 or one byte, not {value!r}")


def _take(call, *arguments):
    """Calls a function that answers a new text, and answers it as bytes,
    freeing the library's buffer."""
    length = _size()
    memory = call(*arguments, ctypes.byref(length))
    if not memory:
        raise last_error()
    try:
        return ctypes.string_at(memory, length.value)
    finally:
        _free(memory)


def _text_call(call, text):
    data = _bytes(text)
    return _take(call, data, len(data))


def _truth(answer):
    if answer < 0:
        raise last_error()
    return answer == 1


def _rewritten(call, text):
    """A trim: the text copied into a buffer of the call's, rewritten there."""
    data = _bytes(text)
    buffer = ctypes.create_string_buffer(data, len(data) + 1)
    length = _size()
    check(call(buffer, len(data), ctypes.byref(length)))
    return buffer.raw[: length.value]


def _in_place(call, buffer):
    """A conversion in the caller's writable buffer; answers the result's
    length (its NUL follows it)."""
    view = memoryview(buffer)
    if view.readonly:
        raise TypeError("the buffer is converted in place: a writable one (bytearray) is needed")
    view = view.cast("B")
    array = (ctypes.c_char * len(view)).from_buffer(view)
    length = _size()
    check(call(array, len(view), ctypes.byref(length)))
    return length.value


# ---- numbers and text -------------------------------------------------------


def int_to_string(value):
    """int2String: b"%d" of a 32-bit int."""
    return _take(_int_to_string, _int32_argument(value, "the value"))


def long_to_string(value):
    """long2String: b"%ld" of a 32-bit value (a long is 32 bits in the
    library's interface)."""
    return _take(_long_to_string, _int32_argument(value, "the value"))


def double_to_string(value):
    """doubleTostring: 15 significant digits, as "%.15g" in the "C" locale."""
    return _take(_double_to_string, float(value))


def string_to_int(text):
    """string2int: the text read as atoi reads it, clamped to 32 bits; 0
    without a number."""
    data = _bytes(text)
    return _string_to_int(data, len(data))


def string_to_long(text):
    """string2long: as string_to_int."""
    data = _bytes(text)
    return _string_to_long(data, len(data))


def string_to_double(text):
    """stringTodouble: the text read as strtod reads it in the "C" locale;
    0.0 without a number."""
    data = _bytes(text)
    return _string_to_double(data, len(data))


# ---- character sets ---------------------------------------------------------


def gbk_to_utf8(text):
    """GBKToUTF8: GBK (code page 936) text up to its first NUL, as UTF-8."""
    return _text_call(_gbk_to_utf8, text)


def gbk_to_utf8_in_place(buffer):
    """GBKToUTF8 in place: rewrites the NUL-terminated GBK text in the
    writable `buffer` (a bytearray, say) as UTF-8 with its NUL, leaving the
    rest of it alone; answers the UTF-8 text's length. A buffer too small
    for the result raises corvant.Error (RANGE) and stays as it was; one
    without a NUL raises corvant.Error (MISUSE)."""
    return _in_place(_gbk_to_utf8_in_place, buffer)


def utf8_to_gbk(text):
    """UTF8ToGBK: UTF-8 text up to its first NUL, as GBK."""
    return _text_call(_utf8_to_gbk, text)


def utf8_to_gbk_in_place(buffer):
    """UTF8ToGBK in place, as gbk_to_utf8_in_place (the result always
    fits)."""
    return _in_place(_utf8_to_gbk_in_place, buffer)


# ---- hexadecimal text --------------------------------------------------------


def string_to_hex(data):
    """StringToHex: two upper-case hexadecimal digits per byte; the library
    also writes them to the process's standard output, with a newline."""
    return _text_call(_string_to_hex, data)


def hex_to_str(hex_text):
    """HexToStr: one byte per two characters, each piece read as strtol
    base 16 reads it."""
    return _text_call(_hex_to_str, hex_text)


# ---- trimming, case and searching -------------------------------------------


def trim_left_space(text):
    """TrimLeftSpace: the text without its leading run of 0x20."""
    return _rewritten(_trim_left_space, text)


def trim_right_space(text):
    """TrimRightSpace: the text without its trailing run of 0x20."""
    return _rewritten(_trim_right_space, text)


def trim_space(text):
    """TrimSpace: the text without both runs of 0x20."""
    return _rewritten(_trim_space, text)


def str_to_lower(text):
    """strToLower: the ASCII letters in lower case, every other byte kept."""
    return _text_call(_str_to_lower, text)


def str_to_upper(text):
    """strToUpper: the ASCII letters in upper case, every other byte kept."""
    return _text_call(_str_to_upper, text)


def str_first_lower(text):
    """strFirstLower: the first byte in lower case when an ASCII letter."""
    return _text_call(_str_first_lower, text)


def str_first_upper(text):
    """strFirstUpper: the first byte in upper case when an ASCII letter."""
    return _text_call(_str_first_upper, text)


def first_char_index(text, byte):
    """firstCharIndex: the position of the first `byte` (an int 0-255 or a
    one-byte bytes), or -1."""
    data = _bytes(text)
    return _first_char_index(data, len(data), _byte_argument(byte))


def last_char_index(text, byte):
    """lastCharIndex: the position of the last `byte`, or -1."""
    data = _bytes(text)
    return _last_char_index(data, len(data), _byte_argument(byte))


def is_sub_str(text, part):
    """isSubStr: whether `part` occurs in `text` (an empty part always does)."""
    data, part = _bytes(text), _bytes(part, "part")
    return _truth(_is_sub_str(data, len(data), part, len(part)))


def string_start_with(text, prefix):
    """stringStartWith: whether `text` begins with `prefix`."""
    data, prefix = _bytes(text), _bytes(prefix, "prefix")
    return _truth(_string_start_with(data, len(data), prefix, len(prefix)))


def string_end_with(text, suffix):
    """stringEndWith: whether `text` ends with `suffix`."""
    data, suffix = _bytes(text), _bytes(suffix, "suffix")
    return _truth(_string_end_with(data, len(data), suffix, len(suffix)))


# ---- splitting and replacing -----------------------------------------------


def split_string(text, delimiters):
    """splitString: the words of `text` (up to its first NUL) between the
    bytes of the set `delimiters` (up to its first NUL; None is the empty
    set), as a list of bytes; never an empty word."""
    data = _bytes(text)
    delimiters = None if delimiters is None else _bytes(delimiters, "set of delimiters")
    words = _split_string(data, len(data), delimiters)
    if not words:
        raise last_error()
    try:
        length = _size()
        result = []
        for index in range(_list_count(words)):
            word = _list_get(words, index, ctypes.byref(length))
            if not word:
                raise last_error()
            result.append(ctypes.string_at(word, length.value))
        return result
    finally:
        _list_free(words)


def string_replace(text, search, replacement):
    """string_replace: every occurrence of `search` replaced by
    `replacement`, left to right, without searching the inserted text again;
    an empty `search` leaves the text as it was."""
    data = _bytes(text)
    search = _bytes(search, "search")
    replacement = _bytes(replacement, "replacement")
    # Room for the result and its NUL: the occurrences that bytes.count
    # finds (left to right, without overlaps) are the ones replaced.
    capacity = len(data) + 1
    if search and len(replacement) > len(search):
        capacity += data.count(search) * (len(replacement) - len(search))
    buffer = ctypes.create_string_buffer(data, capacity)
    length = _size()
    arguments = (search, len(search), replacement, len(replacement), ctypes.byref(length))
    check(_string_replace(buffer, len(data), capacity, *arguments))
    return buffer.raw[: length.value]


# ---- time stamps and identifiers ------------------------------------------


def create_guid():
    """createGUID: a new random (version 4) GUID text, or b"error"; the
    library also writes "guid: TEXT" to the process's standard output."""
    return _take(_create_guid)


def curr_time_str(selector):
    """currTimeStr: the local date and time now, shaped by `selector`."""
    return _take(_curr_time_str, _int32_argument(selector, "the selector"))


def date_to(days):
    """dateTo: the local date `days` days from now, b"%Y%m%d" (b"" where the
    platform cannot tell it)."""
    return _take(_date_to, _int32_argument(days, "the number of days"))


# ---- paths --------------------------------------------------------------------


def path_type(path):
    """pathType: 0 directory, 1 regular file, -1 another existing object, -2
    nothing that can be examined; the library writes a line naming it to the
    process's standard output. `path` is a str, bytes or os.PathLike."""
    return _path_type(encode_path(path))
