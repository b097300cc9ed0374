"""BasicData: a ship's basic data, the record of table T_BasicData_1."""

import ctypes
import numbers
import weakref
from collections.abc import Mapping

from . import _library as native
from ._errors import check, last_error

_COLUMN_INTEGER = 1  # CORVANT_COLUMN_INTEGER

_new = native.declare("corvant_basic_data_new", native.c_handle)
_free = native.declare("corvant_basic_data_free", None, native.c_handle)
_id = native.declare("corvant_basic_data_id", native.c_int32, native.c_handle)
_get = native.declare("corvant_basic_data_get", native.c_int32, native.c_handle, native.c_text, native.p_double)
_set = native.declare("corvant_basic_data_set", native.c_int32, native.c_handle, native.c_text, native.c_double)
_find_all = native.declare("corvant_basic_data_find_all", native.c_int32, native.p_handle)
_find_by_id = native.declare("corvant_basic_data_find_by_id", native.c_int32, native.c_int32, native.p_handle)
_save = native.declare("corvant_basic_data_save", native.c_int32, native.c_handle)
_column_count = native.declare("corvant_basic_data_column_count", native.c_int32)
_column_name = native.declare("corvant_basic_data_column_name", native.c_text, native.c_int32)
_column_type = native.declare("corvant_basic_data_column_type", native.c_int32, native.c_int32)


def _catalogue():
    """The library's columns in the record's order: {name: is_integer}."""
    columns = {}
    for index in range(_column_count()):
        columns[_column_name(index).decode("ascii")] = _column_type(index) == _COLUMN_INTEGER
    return columns


# Name -> whether the column is an integer one, in the record's order.
_COLUMNS = _catalogue()
COLUMN_NAMES = tuple(_COLUMNS)


def _owned(handle):
    """A BasicData that owns the C record `handle` (not NULL)."""
    record = BasicData.__new__(BasicData)
    record._adopt(handle)
    return record


class BasicData(Mapping):
    """A ship's basic data: an id and 44 values, one row of T_BasicData_1.

    The values are columns, read and written as attributes
    (ship.CLPP_1 = 185.0) or as a mapping (ship["CLPP_1"], keys(), items(),
    dict(ship)), in the record's column order. Real columns hold floats;
    integer columns hold ints and take only integral values from -2**31 to
    2**31 - 1 (others raise corvant.Error with code RANGE, the record
    unchanged). An unknown name raises AttributeError as an attribute and
    KeyError as a key. A new record has every value zero and id 0.

    Save and find it in the database that corvant.open() opened. A record is
    used by one thread at a time.
    """

    __slots__ = ("_handle", "_finalizer", "__weakref__")

    def __init__(self):
        handle = _new()
        if not handle:
            raise last_error()
        self._adopt(handle)

    def _adopt(self, handle):
        object.__setattr__(self, "_handle", native.c_handle(handle))
        object.__setattr__(self, "_finalizer", weakref.finalize(self, _free, handle))

    # ---- the finders and the save ------------------------------------------

    @classmethod
    def find_all(cls):
        """The first stored record (the lowest id), or None when the table is
        empty. Raises corvant.Error when the search fails (MISUSE when no
        database is open)."""
        out = native.c_handle()
        check(_find_all(ctypes.byref(out)))
        return _owned(out.value) if out.value else None

    @classmethod
    def find_by_id(cls, id):
        """The record stored under `id`, or None when there is none."""
        if not isinstance(id, numbers.Integral):
            raise TypeError(f"an id is an int, not {type(id).__name__}")
        if not -(2**31) <= id < 2**31:
            return None  # no stored record carries an id beyond 32 bits
        out = native.c_handle()
        check(_find_by_id(int(id), ctypes.byref(out)))
        return _owned(out.value) if out.value else None

    def save(self):
        """Saves the record under the single-row rule: it takes over the id of
        the stored row and rewrites that row, so the table keeps one row.
        Raises corvant.Error on failure."""
        check(_save(self._handle))

    @property
    def id(self):
        """The stored id; 0 for a record never saved."""
        return _id(self._handle)

    # ---- the columns --------------------------------------------------------

    def _read(self, name):
        value = ctypes.c_double()
        check(_get(self._handle, name.encode("ascii"), ctypes.byref(value)))
        return int(value.value) if _COLUMNS[name] else value.value

    def _write(self, name, value):
        if not isinstance(value, numbers.Real):
            raise TypeError(f"{name} takes a number, not {type(value).__name__}")
        # An int of 32 bits is exact as a double; the library refuses a
        # fraction or a value beyond 32 bits for an integer column.
        check(_set(self._handle, name.encode("ascii"), float(value)))

    def __getattr__(self, name):
        # Only called for names that are not attributes of the class.
        if name in _COLUMNS:
            return self._read(name)
        raise AttributeError(f"BasicData has no column {name!r}", name=name, obj=self)

    def __setattr__(self, name, value):
        if name in _COLUMNS:
            self._write(name, value)
        elif name == "id":
            raise AttributeError("the id is the store's: save() sets it", name=name, obj=self)
        else:
            raise AttributeError(f"BasicData has no column {name!r}", name=name, obj=self)

    def __getitem__(self, name):
        if name not in _COLUMNS:
            raise KeyError(name)
        return self._read(name)

    def __setitem__(self, name, value):
        if name not in _COLUMNS:
            raise KeyError(name)
        self._write(name, value)

    def __iter__(self):
        return iter(COLUMN_NAMES)

    def __len__(self):
        return len(COLUMN_NAMES)

    def __contains__(self, name):
        return name in _COLUMNS

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(COLUMN_NAMES))

    def __eq__(self, other):
        """Equal to another BasicData with the same id and the same values."""
        if not isinstance(other, BasicData):
            return NotImplemented
        return self.id == other.id and dict(self) == dict(other)

    __hash__ = None  # a record changes

    def __reduce__(self):
        # A copy would share the C record; dict(record) is the copy of the
        # values.
        raise TypeError("a BasicData cannot be copied or pickled; dict(record) holds its values")

    def __repr__(self):
        values = ", ".join(f"{name}={value!r}" for name, value in self.items())
        return f"corvant.BasicData(id={self.id}, {values})"
