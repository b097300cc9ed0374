"""The Python examples of the documents, run as an engineer copies them:
each block on its own, in a folder of its own."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]


def python_blocks(document):
    return re.findall(r"^```python\n(.*?)^```", (ROOT / document).read_text(encoding="utf-8"), re.S | re.M)


@pytest.mark.parametrize(
    "document, printed",
    [
        ("README.md", "Lpp 180.5\n"),
        ("docs/c-api.md", "CBilgeKeel_1 1\nCLPP_1 185.0\nCMouldedBreadth_1 32.26\n中\n[b'a', b'b', b'c']\n"),
    ],
)
def test_the_python_examples_of_the_documents_run(document, printed, tmp_path):
    blocks = python_blocks(document)
    assert blocks, f"{document} has no Python example"
    output = ""
    for block in blocks:
        done = subprocess.run([sys.executable, "-c", block], cwd=tmp_path, capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, f"{document}:\n{block}\n{done.stderr}"
        output += done.stdout
    assert output == printed
    assert (tmp_path / "ship.db").is_file()
