"""The process's database: open() and close()."""

import os
import sys

from . import _library as native
from ._errors import check

_open = native.declare("corvant_open", native.c_int32, native.c_text)
_close = native.declare("corvant_close", native.c_int32)


def encode_path(target):
    """A target (str, bytes or os.PathLike) as the UTF-8 bytes that the C
    interface takes. On POSIX a str path keeps the bytes it stands for (the
    file system's encoding, undecodable bytes included); bytes are used as
    they are."""
    target = os.fspath(target)
    if isinstance(target, bytes):
        return target
    if sys.platform == "win32":
        return target.encode("utf-8", "surrogatepass")
    return os.fsencode(target)


class Database:
    """The database that open() opened. As a context manager it closes the
    database at the end of the block, however the block ends."""

    def __init__(self, target):
        self.target = target

    def close(self):
        close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        close()
        return False

    def __repr__(self):
        return f"corvant.Database({self.target!r})"


def open(target):
    """Opens the process's database, closing the one open before: a
    "postgresql://" connection URI, or the path of a SQLite file (created
    empty when missing). Raises corvant.Error when it cannot be opened
    (CANNOT_OPEN, NOT_A_DATABASE, NOT_AUTHORISED, ...). Answers a Database,
    which closes it at the end of a `with` block."""
    check(_open(encode_path(target)))
    return Database(target)


def close():
    """Closes the process's database (nothing happens when none is open)."""
    check(_close())
