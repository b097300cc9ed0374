"""The record on a PostgreSQL server through the Python package: the
throwaway server that corvant_with_postgres starts around this run, with
psql beside it as the second client."""

import subprocess
import threading
import urllib.parse

import pytest

import corvant


def psql(sql):
    """psql's answer as the superuser (PGHOST, PGPORT, PGUSER, PGPASSFILE and
    PGDATABASE come from corvant_with_postgres)."""
    done = subprocess.run(["psql", "-XAtq", "-v", "ON_ERROR_STOP=1", "-c", sql], capture_output=True, text=True, check=True)
    return done.stdout.strip()


@pytest.fixture
def server_project(postgres_uri):
    psql('DROP TABLE IF EXISTS "T_BasicData_1"')
    with corvant.open(postgres_uri):
        yield postgres_uri


def test_save_and_find_on_the_server(server_project):
    assert corvant.BasicData.find_all() is None
    ship = corvant.BasicData()
    ship.CLPP_1 = 185.0
    ship["CMouldedBreadth_1"] = 1 / 3
    ship.CBilgeKeel_1 = -7
    ship.save()
    same = corvant.BasicData.find_by_id(ship.id)
    assert same is not None
    assert (same.CLPP_1, same.CMouldedBreadth_1, same.CBilgeKeel_1) == (185.0, 0.333333333333333, -7)
    assert corvant.BasicData.find_by_id(ship.id + 1) is None
    assert psql('SELECT id, "CLPP_1", "CMouldedBreadth_1", "CBilgeKeel_1" FROM "T_BasicData_1"') == (
        f"{ship.id}|185|0.333333333333333|-7"
    )


def test_threads_keep_one_row_on_the_server(server_project):
    failures = []

    def work(number):
        try:
            for _ in range(10):
                ship = corvant.BasicData()
                ship.CDesignSpeed_1 = float(number)
                ship.CCalflag_8 = number
                ship.save()
                found = corvant.BasicData.find_all()
                if found.CDesignSpeed_1 != found.CCalflag_8:
                    failures.append(dict(found))
        except Exception as error:
            failures.append(repr(error))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert psql('SELECT count(*) FROM "T_BasicData_1"') == "1"


def test_a_wrong_password_is_refused_with_its_code_and_never_shown(postgres_uri):
    parts = urllib.parse.urlsplit(postgres_uri)
    password = "not-the-password-4711"
    wrong = parts._replace(netloc=f"{parts.username}:{password}@{parts.hostname}:{parts.port}").geturl()
    with pytest.raises(corvant.Error) as refused:
        corvant.open(wrong)
    assert refused.value.code == corvant.NOT_AUTHORISED
    assert password not in refused.value.message
    assert parts.hostname in refused.value.message


def test_a_server_that_is_not_there_cannot_be_opened(postgres_uri):
    parts = urllib.parse.urlsplit(postgres_uri)
    # Port 1 of the server's host: nothing listens there.
    gone = parts._replace(netloc=f"{parts.username}@{parts.hostname}:1", query="connect_timeout=5").geturl()
    with pytest.raises(corvant.Error) as failed:
        corvant.open(gone)
    assert failed.value.code == corvant.CANNOT_OPEN
