"""installed_check.py PREFIX: the Python package and the C# source as an
installation into PREFIX holds them. Run with PYTHONPATH naming the
package's folder under PREFIX and CORVANT_LIBRARY unset: the package must
come from PREFIX and find the library of PREFIX from its own place."""

import os
import sys
import tempfile
from pathlib import Path

prefix = Path(sys.argv[1]).resolve()
assert "CORVANT_LIBRARY" not in os.environ

import corvant

package = Path(corvant.__file__).resolve().parent
assert package.is_relative_to(prefix), f"the package comes from {package}, not from {prefix}"
library = Path(corvant._library.library._name).resolve()
assert library.is_relative_to(prefix / "lib"), f"the library comes from {library}"

with tempfile.TemporaryDirectory() as folder:
    with corvant.open(Path(folder) / "ship.db"):
        ship = corvant.BasicData()
        ship.CLPP_1 = 185.0
        ship.save()
        assert corvant.BasicData.find_by_id(ship.id).CLPP_1 == 185.0
assert corvant.gbk_to_utf8(b"\xd6\xd0") == "中".encode()

csharp = prefix / "share" / "corvant" / "csharp" / "Corvant.cs"
assert csharp.is_file(), f"{csharp} is missing"
print(f"the installed package {package} runs the library {library}; {csharp.name} is installed")
