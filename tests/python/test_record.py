"""The record through the Python package: columns as attributes and as a
mapping, the finders, the save rule, errors with their codes, threads. What
is stored is read back with Python's own sqlite3 module."""

import math
import os
import re
import sqlite3
import threading

import pytest

import corvant

# The six integer columns of T_BasicData_1; the other 38 are real.
INTEGER_COLUMNS = {
    "CBilgeKeel_1", "CCalflag_8", "CFreeboardType_1", "CMainOperateArea_49", "CMaxAngleMorethan40_49",
    "CRudderStockFlag_1",
}


def stored_rows(path):
    """Every stored row as {column: value}, with sqlite3 (a second client)."""
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        db.row_factory = sqlite3.Row
        return [dict(row) for row in db.execute("SELECT * FROM T_BasicData_1 ORDER BY id")]


def test_a_new_record_has_44_zero_columns_in_the_records_order():
    ship = corvant.BasicData()
    assert ship.id == 0
    assert len(ship) == 44 and list(ship.keys()) == list(corvant.COLUMN_NAMES)
    assert corvant.COLUMN_NAMES[0] == "CAWL_49" and corvant.COLUMN_NAMES[-1] == "CZf_49"
    assert {name for name, value in ship.items() if isinstance(value, int)} == INTEGER_COLUMNS
    assert all(value == 0 for value in ship.values())
    assert dict(ship) == dict.fromkeys(corvant.COLUMN_NAMES, 0)
    assert bool(ship)  # "find_all() or BasicData()" keeps a found record


def test_the_example_of_the_readme(open_ship):
    ship = corvant.BasicData.find_all() or corvant.BasicData()
    assert ship.id == 0  # nothing stored yet
    ship.CLPP_1 = 185.0
    ship["CMouldedBreadth_1"] = 32.26
    ship.CBilgeKeel_1 = 1
    ship.save()
    assert ship.id != 0
    same = corvant.BasicData.find_by_id(ship.id)
    assert same is not None and same is not ship
    assert same == ship and dict(same) == dict(ship)
    assert (same.CLPP_1, same["CMouldedBreadth_1"], same.CBilgeKeel_1) == (185.0, 32.26, 1)

    rows = stored_rows(open_ship)
    assert len(rows) == 1
    assert rows[0]["id"] == ship.id
    assert (rows[0]["CLPP_1"], rows[0]["CMouldedBreadth_1"], rows[0]["CBilgeKeel_1"]) == (185.0, 32.26, 1)
    assert all(rows[0][name] == 0 for name in corvant.COLUMN_NAMES if name not in {"CLPP_1", "CMouldedBreadth_1", "CBilgeKeel_1"})


def test_the_table_keeps_one_row(open_ship):
    first = corvant.BasicData()
    first.CDesignSpeed_1 = 14.5
    first.save()
    second = corvant.BasicData()  # a new record takes over the stored row
    second.CDesignSpeed_1 = 15.25
    second.save()
    assert second.id == first.id
    assert [(row["id"], row["CDesignSpeed_1"]) for row in stored_rows(open_ship)] == [(first.id, 15.25)]
    assert corvant.BasicData.find_all().CDesignSpeed_1 == 15.25


def test_finders_answer_none_when_nothing_is_stored(open_ship):
    assert corvant.BasicData.find_all() is None
    assert corvant.BasicData.find_by_id(1) is None
    ship = corvant.BasicData()
    ship.save()
    assert corvant.BasicData.find_by_id(ship.id + 1) is None
    assert corvant.BasicData.find_by_id(-5) is None
    assert corvant.BasicData.find_by_id(2**40) is None  # beyond any stored id
    with pytest.raises(TypeError):
        corvant.BasicData.find_by_id("1")


def test_reals_are_stored_with_fifteen_significant_digits(open_ship):
    # The value set, what is read back.
    cases = {
        "CAWL_49": (1 / 3, 0.333333333333333),
        "CZf_49": (-1e-300, -1e-300),
        "CB1_49": (5e-324, 4.94065645841247e-324),
        "CLWL_1": (2 / 3 * 1e100, 6.66666666666667e99),
        # 15 digits would round the largest doubles up to infinity: they are
        # kept finite.
        "CLPP_1": (1.7976931348623157e308, 1.79769313486231e308),
    }
    ship = corvant.BasicData()
    for name, (value, _) in cases.items():
        ship[name] = value
    ship.save()
    found = corvant.BasicData.find_all()
    stored = stored_rows(open_ship)[0]
    for name, (_, read_back) in cases.items():
        assert found[name] == read_back == stored[name], name


def test_integer_columns_take_only_integral_values_of_32_bits():
    ship = corvant.BasicData()
    for value in (-(2**31), 2**31 - 1, 0, True, 7.0):
        ship.CCalflag_8 = value
        assert ship.CCalflag_8 == int(value) and type(ship.CCalflag_8) is int
    ship.CCalflag_8 = 3
    for value in (1.5, -0.25, 2**31, -(2**31) - 1, 1e300, math.inf, -math.inf, math.nan):
        with pytest.raises(corvant.Error) as refused:
            ship.CCalflag_8 = value
        assert refused.value.code == corvant.RANGE, value
        assert "CCalflag_8" in refused.value.message
        with pytest.raises(corvant.Error):
            ship["CCalflag_8"] = value
        assert ship.CCalflag_8 == 3  # unchanged
    # A real column takes any double.
    for value in (1.5, math.inf, -0.0, 2**31):
        ship.CLPP_1 = value
        assert ship.CLPP_1 == value
    ship.CLPP_1 = math.nan
    assert math.isnan(ship.CLPP_1)


def test_values_are_numbers_only():
    ship = corvant.BasicData()
    for value in ("1.5", b"1", None, [1]):
        with pytest.raises(TypeError):
            ship.CLPP_1 = value
    assert ship.CLPP_1 == 0


def test_an_unknown_column_never_passes_silently():
    ship = corvant.BasicData()
    with pytest.raises(AttributeError, match="CLPP1"):
        ship.CLPP1
    with pytest.raises(AttributeError, match="CLPP1"):
        ship.CLPP1 = 185.0
    with pytest.raises(KeyError, match="CLPP1"):
        ship["CLPP1"]
    with pytest.raises(KeyError):
        ship["clpp_1"] = 1.0  # names are exact
    with pytest.raises(KeyError):
        ship["id"]  # the id is no value column
    with pytest.raises(AttributeError):
        ship.id = 5  # the store gives the id
    assert "CLPP_1" in ship and "CLPP1" not in ship
    assert ship.get("CLPP1") is None and ship.get("CLPP_1") == 0
    assert dict(ship) == dict.fromkeys(corvant.COLUMN_NAMES, 0)  # nothing was set
    with pytest.raises(TypeError):
        import copy

        copy.copy(ship)  # a copy would share the library's record


def test_the_block_closes_the_database_however_it_ends(ship_db):
    with corvant.open(ship_db) as database:
        corvant.BasicData().save()
        assert isinstance(database, corvant.Database)
    with pytest.raises(corvant.Error) as closed:
        corvant.BasicData.find_all()
    assert closed.value.code == corvant.MISUSE

    with pytest.raises(ZeroDivisionError):
        with corvant.open(ship_db):
            assert corvant.BasicData.find_all() is not None
            1 / 0
    with pytest.raises(corvant.Error) as closed:
        corvant.BasicData().save()
    assert closed.value.code == corvant.MISUSE
    assert closed.value.message and str(closed.value) == closed.value.message


@pytest.mark.parametrize(
    "make, code",
    [
        (lambda folder: folder / "missing" / "ship.db", corvant.CANNOT_OPEN),
        (lambda folder: folder, corvant.CANNOT_OPEN),
        (lambda folder: _write(folder / "notes.db", b"these are notes, not a database\n" * 200), corvant.NOT_A_DATABASE),
    ],
    ids=["missing folder", "a folder", "not a database"],
)
def test_a_failed_open_raises_its_code_and_names_the_file(tmp_path, make, code):
    target = make(tmp_path)
    with pytest.raises(corvant.Error) as failed:
        corvant.open(target)
    assert failed.value.code == code
    assert os.path.basename(str(target)) in failed.value.message
    assert repr(failed.value).startswith(f"corvant.Error({code}, ")


def _write(path, data):
    path.write_bytes(data)
    return path


def test_a_path_named_in_chinese_is_utf8(tmp_path):
    folder = tmp_path / "船舶设计"
    folder.mkdir()
    with corvant.open(folder / "项目.db"):
        ship = corvant.BasicData()
        ship.CLPP_1 = 99.5
        ship.save()
    assert stored_rows(folder / "项目.db")[0]["CLPP_1"] == 99.5
    with corvant.open(os.fsencode(folder / "项目.db")):  # bytes as they stand
        assert corvant.BasicData.find_all().CLPP_1 == 99.5


def test_records_outlive_the_database_and_are_freed_with_python(open_ship):
    ship = corvant.BasicData()
    ship.CLPP_1 = 1.0
    ship.save()
    found = [corvant.BasicData.find_all() for _ in range(2000)]
    corvant.close()
    assert {record.CLPP_1 for record in found} == {1.0}
    del found


def test_the_library_and_its_version():
    assert re.fullmatch(r"\d+\.\d+\.\d+", corvant.__version__)
    assert corvant.ABI_VERSION == 1
    assert os.path.realpath(os.environ["CORVANT_LIBRARY"]) == os.path.realpath(corvant._library.library._name)


def test_threads_save_and_find_in_one_database(open_ship):
    # Each thread has records of its own; the single-row rule holds across
    # them, and every record found is one that some thread saved whole.
    failures = []
    threads_count, rounds = 8, 40

    def work(number):
        try:
            for round_number in range(rounds):
                ship = corvant.BasicData()
                ship.CLPP_1 = float(number)
                ship.CDesignSpeed_1 = float(round_number)
                ship.CCalflag_8 = number
                ship.save()
                found = corvant.BasicData.find_all()
                if found is None or found.CLPP_1 != found.CCalflag_8:
                    failures.append((number, None if found is None else dict(found)))
        except Exception as error:
            failures.append((number, repr(error)))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(threads_count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    rows = stored_rows(open_ship)
    assert len(rows) == 1 and rows[0]["CLPP_1"] == rows[0]["CCalflag_8"]


def test_each_thread_reads_its_own_last_message():
    # Two threads fail again and again at once, each on a column of its own:
    # the message each one reads names its own column.
    start = threading.Barrier(2)
    wrong = []
    refused = {}

    def fail(column):
        ship = corvant.BasicData()
        start.wait()
        refused[column] = 0
        for _ in range(3000):
            try:
                ship[column] = 0.5
            except corvant.Error as error:
                refused[column] += 1
                if column not in error.message:
                    wrong.append((column, error.message))
                    return

    threads = [threading.Thread(target=fail, args=(c,)) for c in ("CCalflag_8", "CRudderStockFlag_1")]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []
    assert refused == {"CCalflag_8": 3000, "CRudderStockFlag_1": 3000}
