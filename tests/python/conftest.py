"""Fixtures of the Python binding's tests.

ctest runs these with the build's library in CORVANT_LIBRARY and the source
tree's package on PYTHONPATH (tests/bindings.cmake). A test here never
skips: a check that did not run fails the run (see pytest_sessionfinish).
"""

import os

import pytest

import corvant


@pytest.fixture
def ship_db(tmp_path):
    """A new SQLite project's path in a folder of the test's own; the
    database is closed at the end of the test, whatever the test left open."""
    path = tmp_path / "ship.db"
    yield path
    corvant.close()


@pytest.fixture
def open_ship(ship_db):
    """The project of ship_db, open."""
    with corvant.open(ship_db):
        yield ship_db


@pytest.fixture(scope="session")
def postgres_uri():
    """The URI of the throwaway server that corvant_with_postgres started
    around this run (its password in PGPASSFILE)."""
    uri = os.environ.get("CORVANT_TEST_PG_URI")
    if not uri:
        pytest.fail("CORVANT_TEST_PG_URI is not set: run the test under corvant_with_postgres (ctest does)")
    return uri


_skipped = []


def pytest_runtest_logreport(report):
    if report.skipped:
        _skipped.append(report.nodeid)


def pytest_sessionfinish(session, exitstatus):
    if _skipped and exitstatus == 0:
        print("\nskipped, which no test here may:", *_skipped, sep="\n  ")
        session.exitstatus = 1
