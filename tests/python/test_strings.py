"""The thirty StringHelper members through the Python package, against the
C library (strtol, strtod through ctypes), Python's own codecs and bytes
methods, and tables of the contracts' cases."""

import ctypes
import math
import os
import random
import re
import struct
import threading
import time

import pytest

import corvant

libc = ctypes.CDLL(None)
libc.strtol.restype = ctypes.c_long
libc.strtol.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int]
libc.strtod.restype = ctypes.c_double
libc.strtod.argtypes = [ctypes.c_char_p, ctypes.c_void_p]

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1


def random_texts(start, alphabet, count=300, longest=24):
    rng = random.Random(start)
    return [b"".join(rng.choice(alphabet) for _ in range(rng.randrange(longest))) for _ in range(count)]


def bits(value):
    return struct.pack("<d", value)


# ---- numbers and text -------------------------------------------------------

INTS = [0, 1, -1, 7, -42, 1000000, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1]


@pytest.mark.parametrize("function", [corvant.int_to_string, corvant.long_to_string])
def test_integers_are_written_as_printf_writes_them(function):
    for value in INTS + random.Random(1).sample(range(INT32_MIN, INT32_MAX), 500):
        assert function(value) == b"%d" % value


@pytest.mark.parametrize("function", [corvant.int_to_string, corvant.long_to_string])
def test_integers_beyond_32_bits_or_not_integers_are_refused(function):
    # ctypes alone would cut 2**32 + 5 down to 5.
    for value in (2**31, -(2**31) - 1, 2**32 + 5):
        with pytest.raises(OverflowError):
            function(value)
    with pytest.raises(TypeError):
        function(1.5)


def test_reals_have_fifteen_significant_digits():
    typed = {
        1 / 3: b"0.333333333333333",
        100.0: b"100",
        1e-5: b"1e-05",
        -0.0: b"-0",
        math.inf: b"inf",
        -math.inf: b"-inf",
        math.nan: b"nan",
        -math.nan: b"-nan",
        185.0: b"185",
        32.26: b"32.26",
        1e15: b"1e+15",
        123456789012345678.0: b"1.23456789012346e+17",
        5e-324: b"4.94065645841247e-324",
    }
    for value, text in typed.items():
        assert corvant.double_to_string(value) == text, value
    # Any other double as printf's "%.15g" (which Python's own % formatting
    # rounds the same way): random bit patterns, NaNs left out.
    rng = random.Random(2)
    for _ in range(3000):
        value = struct.unpack("<d", rng.getrandbits(64).to_bytes(8, "little"))[0]
        if not math.isnan(value):
            assert corvant.double_to_string(value) == b"%.15g" % value, value.hex()


NUMBER_TEXTS = [
    b"", b"abc", b"42", b"  +12abc", b"\t\n\v\f\r-5", b"+-1", b"- 1", b"0x10", b"007", b"12\x0034", b"\x0012",
    b"2147483647", b"2147483648", b"-2147483648", b"-2147483649", b"99999999999999999999999", b"-99999999999999999999",
    b"\xef\xbc\x91", b"1e5", b"3.99", b" \xa0 5",
]


@pytest.mark.parametrize("function", [corvant.string_to_int, corvant.string_to_long])
def test_integer_texts_are_read_as_strtol_reads_them_clamped_to_32_bits(function):
    texts = NUMBER_TEXTS + random_texts(3, [b" ", b"+", b"-", b"0", b"9", b"5", b"x", b"\t", b"\x00"])
    for text in texts:
        expected = max(INT32_MIN, min(INT32_MAX, libc.strtol(text, None, 10)))
        assert function(text) == expected, text


def test_real_texts_are_read_as_strtod_reads_them():
    texts = NUMBER_TEXTS + [
        b"0x1.8p3", b"0X1P-1074", b"inf", b"-Infinity", b"INFINITE", b"nan", b"-NaN", b"nan(123)", b"nan(", b"1e-400",
        b"1e400", b"-1e400", b"  -0", b"4.9e-324", b"2.4703282292062327e-324", b".5", b"5.", b".", b"1e", b"1e+",
        b"1,5", b"0.1", b"1.7976931348623157e308", b"1.7976931348623159e308", b"\n+.e1",
    ]
    texts += random_texts(4, [b"1", b"7", b"0", b".", b"e", b"-", b"+", b"x", b"p", b"a", b" ", b"n", b"i"])
    for text in texts:
        expected = libc.strtod(text, None)
        got = corvant.string_to_double(text)
        if math.isnan(expected):
            assert math.isnan(got) and math.copysign(1, got) == math.copysign(1, expected), text
        else:
            assert bits(got) == bits(expected), text


def test_numbers_refuse_text_that_is_not_bytes():
    with pytest.raises(TypeError, match="encode"):
        corvant.string_to_int("42")
    with pytest.raises(TypeError):
        corvant.string_to_double(42)
    assert corvant.string_to_double(bytearray(b"2.5")) == 2.5
    assert corvant.string_to_int(memoryview(b"x17")[1:]) == 17


# ---- character sets ---------------------------------------------------------


def gbk_codes():
    """Every two-byte code 0x81-0xFE x (0x40-0x7E, 0x80-0xFE), by lead byte."""
    trails = [*range(0x40, 0x7F), *range(0x80, 0xFF)]
    return {lead: [bytes((lead, trail)) for trail in trails] for lead in range(0x81, 0xFF)}


def test_every_gbk_code_that_pythons_codec_knows_converts_as_it_does():
    checked = 0
    for lead, codes in gbk_codes().items():
        known = []
        for code in codes:
            try:
                known.append((code, code.decode("gbk").encode("utf-8")))
            except UnicodeDecodeError:
                pass
        # One text of the whole row, then the codes one by one only when it
        # differs, to name them.
        got = corvant.gbk_to_utf8(b"".join(code for code, _ in known))
        if got != b"".join(utf8 for _, utf8 in known):
            wrong = [(code.hex(), corvant.gbk_to_utf8(code), utf8) for code, utf8 in known
                     if corvant.gbk_to_utf8(code) != utf8]
            pytest.fail(f"lead byte {lead:#x}: {wrong[:10]}")
        checked += len(known)
    assert checked > 21000


# Code page 936 as Windows has it, where Python's codec has no answer: the
# single bytes 0x80 and 0xFF, and the user-defined areas in the Private Use
# Area.
WINDOWS_ONLY = {
    b"\x80": "\u20ac",
    b"\xff": "\uf8f5",
    b"\xaa\xa1": "\ue000",
    b"\xfe\xfe": "\ue4c5",
    b"\xa1\x40": "\ue4c6",
}


def test_codes_beyond_pythons_codec_convert_as_windows_maps_them():
    for gbk, text in WINDOWS_ONLY.items():
        assert corvant.gbk_to_utf8(gbk) == text.encode("utf-8"), gbk.hex()
        assert corvant.utf8_to_gbk(text.encode("utf-8")) == gbk, hex(ord(text))


def test_malformed_gbk():
    cases = [
        (b"\xd6\xd0", "中"),
        (b"\xd6", "?"),  # a lead byte at the end
        (b"\x81\x7f", "?\x7f"),  # no trail byte: the next byte converts on its own
        (b"\xd6\xd0\x00\xce\xc4", "中"),  # the text ends at its first NUL
        (b"", ""),
    ]
    for gbk, text in cases:
        assert corvant.gbk_to_utf8(gbk) == text.encode("utf-8"), gbk
    # A lead byte before a byte that is no trail byte: "?" and that byte.
    assert corvant.gbk_to_utf8(b"\xd6 \xd6\xd0") == "? 中".encode("utf-8")


def utf8_to_gbk_oracle(data):
    """What the contract gives where Python can tell it: each maximal subpart
    of an ill-formed sequence (Python's "replace" marks them one by one) is
    "?", a supplementary character "??", the rest Python's GBK; None when a
    character is one that only a best-fit mapping converts."""
    out = []
    for char in data.split(b"\x00")[0].decode("utf-8", "replace"):
        if char == "\ufffd":
            out.append(b"?")
        elif ord(char) > 0xFFFF:
            out.append(b"??")
        else:
            try:
                out.append(char.encode("gbk"))
            except UnicodeEncodeError:
                return None
    return b"".join(out)


def test_every_bmp_character_that_pythons_codec_encodes_converts_as_it_does():
    known = []
    for point in range(1, 0x10000):
        if 0xD800 <= point < 0xE000:
            continue
        try:
            known.append((chr(point), chr(point).encode("gbk")))
        except UnicodeEncodeError:
            pass
    assert len(known) > 21000
    for start in range(0, len(known), 2048):
        block = known[start : start + 2048]
        utf8 = "".join(char for char, _ in block).encode("utf-8")
        if corvant.utf8_to_gbk(utf8) != b"".join(gbk for _, gbk in block):
            wrong = [(hex(ord(c)), corvant.utf8_to_gbk(c.encode()), g) for c, g in block
                     if corvant.utf8_to_gbk(c.encode()) != g]
            pytest.fail(f"{wrong[:10]}")
        # And back.
        assert corvant.gbk_to_utf8(b"".join(gbk for _, gbk in block)) == utf8


def test_malformed_and_supplementary_utf8():
    typed = {
        "中文".encode(): b"\xd6\xd0\xce\xc4",
        "😀".encode(): b"??",  # one "?" per UTF-16 unit
        b"\xed\xa0\x80": b"???",  # a surrogate code point: three maximal subparts
        b"\xc0\x80": b"??",  # an overlong NUL
        b"\xe4\xb8": b"?",  # a truncated character: one subpart
        b"a\x80b": b"a?b",
        b"\xf4\x90\x80\x80": b"????",  # beyond U+10FFFF
        b"\xd6\xd0": b"??",  # GBK bytes are no UTF-8
    }
    for utf8, gbk in typed.items():
        assert corvant.utf8_to_gbk(utf8) == gbk, utf8
        assert utf8_to_gbk_oracle(utf8) == gbk, utf8  # the oracle agrees with the table
    # Pieces that never join into a character GBK lacks (which only a
    # best-fit mapping would convert).
    pieces = [b"a", b"\xe4\xb8\xad", b"\xe6\x96\x87", b"\xff", b"\xe4\xb8", b"\xf0\x9f\x98\x80", b"\xc3", b" ", b"\xed\xbf\xbf"]
    for text in random_texts(5, pieces, count=500, longest=16):
        expected = utf8_to_gbk_oracle(text)
        assert expected is not None
        assert corvant.utf8_to_gbk(text) == expected, text


def test_the_in_place_conversions_rewrite_the_callers_buffer():
    buffer = bytearray(b"\xd6\xd0\xce\xc4\x00" + b"\xaa" * 5)
    assert corvant.gbk_to_utf8_in_place(buffer) == 6
    assert buffer == bytearray("中文".encode() + b"\x00" + b"\xaa" * 3)  # the rest untouched
    assert corvant.utf8_to_gbk_in_place(buffer) == 4
    # Five bytes written, the UTF-8's last two bytes and NUL left after them.
    assert buffer == bytearray(b"\xd6\xd0\xce\xc4\x00" + b"\x87\x00" + b"\xaa" * 3)

    # No room for the UTF-8 and its NUL: refused, the buffer as it was.
    small = bytearray(b"\xd6\xd0\xce\xc4\x00\x00")
    with pytest.raises(corvant.Error) as refused:
        corvant.gbk_to_utf8_in_place(small)
    assert refused.value.code == corvant.RANGE
    assert small == bytearray(b"\xd6\xd0\xce\xc4\x00\x00")
    # No NUL in the buffer at all.
    with pytest.raises(corvant.Error) as refused:
        corvant.gbk_to_utf8_in_place(bytearray(b"\xd6\xd0"))
    assert refused.value.code == corvant.MISUSE
    # Bytes cannot be rewritten.
    with pytest.raises(TypeError):
        corvant.utf8_to_gbk_in_place(b"abc\x00")


# ---- hexadecimal text -------------------------------------------------------


def test_hex_text_has_two_upper_case_digits_per_byte_and_is_echoed(capfd):
    data = bytes(range(256))
    assert corvant.string_to_hex(data) == data.hex().upper().encode()
    assert corvant.string_to_hex(b"") == b""
    assert capfd.readouterr().out == data.hex().upper() + "\n" + "\n"


def hex_oracle(text):
    """Each piece of two characters (the last may be one) as strtol base 16
    reads it, low eight bits kept."""
    return bytes(libc.strtol(text[i : i + 2], None, 16) & 0xFF for i in range(0, len(text), 2))


def test_hex_text_is_read_as_strtol_reads_each_piece():
    typed = {b"4a4B": b"JK", b"ABC": b"\xab\x0c", b"-1": b"\xff", b"1G": b"\x01", b"G1": b"\x00", b"0x": b"\x00",
             b"": b"", b" f": b"\x0f", b"00ff": b"\x00\xff"}
    for text, data in typed.items():
        assert corvant.hex_to_str(text) == data, text
        assert hex_oracle(text) == data, text
    for text in random_texts(6, [b"0", b"9", b"a", b"F", b"g", b"-", b"+", b" ", b"\t", b"x", b"\x00"]):
        assert corvant.hex_to_str(text) == hex_oracle(text), text


# ---- trimming, case and searching -------------------------------------------

TEXTS = random_texts(7, [b" ", b"  ", b"a", b"B", b"\t", b"\x00", b"\xa1\xa1", b"\xc4", b"z"], count=400)


def test_trimming_takes_only_the_byte_0x20():
    for text in TEXTS + [b"", b" ", b"\t a \t", b"\xa1\xa1x\xa1\xa1", b" \x00 "]:
        assert corvant.trim_left_space(text) == text.lstrip(b" "), text
        assert corvant.trim_right_space(text) == text.rstrip(b" "), text
        assert corvant.trim_space(text) == text.strip(b" "), text


def test_case_changes_touch_ascii_letters_only():
    every_byte = bytes(range(256))
    # bytes.lower() and upper() re-case A-Z and a-z only.
    assert corvant.str_to_lower(every_byte) == every_byte.lower()
    assert corvant.str_to_upper(every_byte) == every_byte.upper()
    for text in TEXTS + [b"", b"\xc4bc", b"Abc", b"aBC"]:
        assert corvant.str_first_lower(text) == text[:1].lower() + text[1:], text
        assert corvant.str_first_upper(text) == text[:1].upper() + text[1:], text


def test_searches_give_what_pythons_bytes_give():
    parts = [b"", b"a", b" ", b"\x00", b"aB", b"\xa1\xa1", b"zz", b"\t"]
    for text in TEXTS:
        for byte in (b"a", ord(" "), 0, 0xA1, b"\xc4"):
            needle = byte if isinstance(byte, bytes) else bytes([byte])
            assert corvant.first_char_index(text, byte) == text.find(needle), (text, byte)
            assert corvant.last_char_index(text, byte) == text.rfind(needle), (text, byte)
        for part in parts:
            assert corvant.is_sub_str(text, part) is (part in text)
            assert corvant.string_start_with(text, part) is text.startswith(part)
            assert corvant.string_end_with(text, part) is text.endswith(part)
    with pytest.raises(ValueError):
        corvant.first_char_index(b"abc", b"ab")
    with pytest.raises(ValueError):
        corvant.first_char_index(b"abc", 256)


# ---- splitting and replacing ----------------------------------------------


def split_oracle(text, delimiters):
    text = text.split(b"\x00")[0]
    if delimiters is None or not delimiters.split(b"\x00")[0]:
        return [text] if text else []
    pattern = b"[" + re.escape(delimiters.split(b"\x00")[0]) + b"]+"
    return [word for word in re.split(pattern, text) if word]


def test_split_gives_the_words_between_the_delimiters():
    typed = [
        (b"a,b  c", b", ", [b"a", b"b", b"c"]),
        (b",,a,,", b",", [b"a"]),
        (b"", b",", []),
        (b",,,", b",", []),
        (b"a b\x00c d", b" ", [b"a", b"b"]),  # the text ends at its first NUL
        (b"a,b c", None, [b"a,b c"]),  # None is the empty set
        (b"a,b c", b" \x00,", [b"a,b", b"c"]),  # the set ends at its first NUL
        ("中,文".encode("gbk"), b",", [b"\xd6\xd0", b"\xce\xc4"]),
    ]
    for text, delimiters, words in typed:
        assert corvant.split_string(text, delimiters) == words, (text, delimiters)
        assert split_oracle(text, delimiters) == words
    for text in TEXTS:
        for delimiters in (b" ", b"a\t", b"\xa1", None, b""):
            assert corvant.split_string(text, delimiters) == split_oracle(text, delimiters), (text, delimiters)


def test_replace_goes_left_to_right_and_never_searches_the_inserted_text():
    typed = [
        (b"aaa", b"a", b"aa", b"aaaaaa"),
        (b"aaaa", b"aa", b"a", b"aa"),
        (b"abc", b"", b"x", b"abc"),  # an empty search leaves the text
        (b"a\x00b\x00", b"\x00", b"--", b"a--b--"),  # NULs are bytes like others
        (b"", b"a", b"b", b""),
        (b"xyz", b"xyz", b"", b""),
    ]
    for text, search, replacement, result in typed:
        assert corvant.string_replace(text, search, replacement) == result, (text, search, replacement)
    for text in TEXTS:
        for search, replacement in ((b"a", b"\xa1\xa1\xa1"), (b"  ", b""), (b"\x00", b" "), (b"aB", b"aBaB")):
            assert corvant.string_replace(text, search, replacement) == text.replace(search, replacement)
    # A result many times the text's length.
    big = b"ab" * 100000
    assert corvant.string_replace(big, b"a", b"0123456789") == big.replace(b"a", b"0123456789")


# ---- time stamps and identifiers ------------------------------------------

GUID = re.compile(rb"[0-9A-F]{8}-[0-9A-F]{4}-4[0-9a-f]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")


def test_guids_are_random_version_4_and_echoed(capfd):
    guids = [corvant.create_guid() for _ in range(500)]
    for guid in guids:
        assert GUID.fullmatch(guid), guid
    assert len(set(guids)) == len(guids)
    # createGUID writes its lines through C's stdout, which is buffered when
    # it is a file (unless PYTHONUNBUFFERED makes Python unbuffer it).
    libc.fflush(None)
    assert capfd.readouterr().out.splitlines() == ["guid: " + guid.decode() for guid in guids]


def time_texts(instant, selector):
    """What currTimeStr(selector) writes at `instant` (seconds since the
    epoch, to the millisecond)."""
    t = time.localtime(int(instant))
    ms = int(round(instant * 1000)) % 1000
    shapes = {
        1: "%Y%m%d%H%M%S",
        2: "%Y-%m-%d-%H-%M-%S",
        3: "%Y%m%d",
        4: "%y%m%d%H%M%S",
        5: "%m%d%H%M%S",
    }
    if selector in shapes:
        return time.strftime(shapes[selector], t)
    if selector == 6:
        return f"{t.tm_min}{t.tm_sec}{ms}"
    if selector == 7:
        return time.strftime("%Y-%m-%d %H:%M:%S", t) + f".{ms}"
    return time.strftime("%Y-%m-%d %H:%M:%S", t)


def test_time_stamps_are_the_local_time_between_two_readings():
    for selector in (1, 2, 3, 4, 5, 6, 7, 0, 8, -1):
        before = time.time()
        text = corvant.curr_time_str(selector).decode()
        after = time.time()
        first, last = math.floor(before * 1000), math.ceil(after * 1000)
        candidates = {time_texts(ms / 1000, selector) for ms in range(first, last + 1)}
        assert text in candidates, (selector, text, sorted(candidates)[:3])


def test_dates_are_whole_days_from_now():
    for days in (0, 1, -1, 30, 365, -365, 36500, -36500, 1000000):
        before = time.time()
        text = corvant.date_to(days).decode()
        after = time.time()
        candidates = {time.strftime("%Y%m%d", time.localtime(t + days * 86400)) for t in (before, after)}
        assert text in candidates, (days, text)


# ---- paths ------------------------------------------------------------------


def test_path_types_with_their_lines(tmp_path, capfd):
    folder = tmp_path / "船舶"  # a UTF-8 name
    folder.mkdir()
    (folder / "ship.db").write_bytes(b"")
    cases = [
        (folder, 0, "it's a directory"),
        (folder / "ship.db", 1, "it's a file"),
        (os.fsencode(folder / "ship.db"), 1, "it's a file"),
        ("/dev/null", -1, "not file not directory"),
        (folder / "missing", -2, "error, doesn't exist"),
    ]
    for path, answer, _ in cases:
        assert corvant.path_type(path) == answer, path
    assert capfd.readouterr().out.splitlines() == [line for _, _, line in cases]


# ---- threads ----------------------------------------------------------------


def test_many_threads_convert_at_once():
    # The library releases the interpreter's lock while it works: the
    # threads really run the conversions at the same time.
    texts = ["中文 %d 船舶" % n for n in range(8)]
    failures = []

    def convert(text):
        gbk = text.encode("gbk")
        for _ in range(3000):
            if corvant.gbk_to_utf8(gbk) != text.encode() or corvant.utf8_to_gbk(text.encode()) != gbk:
                failures.append(text)
                return
            if corvant.split_string(gbk, b" ") != gbk.split(b" "):
                failures.append(text)
                return

    threads = [threading.Thread(target=convert, args=(text,)) for text in texts]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_the_package_names_thirty_members():
    assert len(corvant.STRING_FUNCTIONS) == 30 == len(set(corvant.STRING_FUNCTIONS))
    for name in corvant.STRING_FUNCTIONS:
        assert callable(getattr(corvant, name))
