"""corvant.Error, the result codes, and the checks that turn a failed C call
into an exception."""

from . import _library as native

# The codes of corvant/corvant.h (framework/ResultCodes.h numbers them).
OK = 0
ERROR = 1  # any failure without a code of its own
BUSY = 5  # another writer holds the lock past the busy timeout
LOCKED = 6  # open or close inside a transaction in progress
NO_MEMORY = 7  # memory ran out
READ_ONLY = 8  # the database cannot be written
FULL = 13  # the disk (or the server's memory) is full
CANNOT_OPEN = 14  # the file cannot be opened, the server cannot be reached
MISUSE = 21  # no database open, a value missing
NOT_AUTHORISED = 23  # wrong password, no privilege
RANGE = 25  # a value out of range: an id, a column value
NOT_A_DATABASE = 26  # the file is not a database

_last_error = native.declare("corvant_last_error", native.c_text)
_last_error_code = native.declare("corvant_last_error_code", native.c_int32)


class Error(Exception):
    """A failure that the library reported: `code` is one of the codes above,
    `message` the library's text (which names the file or server, never a
    password). str() of the exception is the message."""

    def __init__(self, code, message):
        super().__init__(code, message)
        self.code = code
        self.message = message

    def __str__(self):
        return self.message

    def __repr__(self):
        return f"corvant.Error({self.code}, {self.message!r})"


class NoMemory(Error, MemoryError):
    """The library ran out of memory (code NO_MEMORY): both a corvant.Error
    and a MemoryError."""


def last_error_message():
    """The message of the last failed call on this thread."""
    return _last_error().decode("utf-8", "replace")


def error(code):
    """The exception for `code`, with this thread's last message."""
    kind = NoMemory if code == NO_MEMORY else Error
    return kind(code, last_error_message())


def check(code):
    """Raises the error of a failed call; answers nothing."""
    if code != OK:
        raise error(code)


def last_error():
    """The exception of this thread's last failed call (for results that
    tell failure by a value, such as a NULL text)."""
    return error(_last_error_code())
