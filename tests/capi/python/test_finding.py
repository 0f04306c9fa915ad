"""How the module finds the library: an install prefix named by
HALVEXFS_PREFIX, with a refusal that says what is missing, and the prefix
the module itself is installed in."""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys

import halvexfs


def _prefix_with_libraries(prefix: pathlib.Path) -> pathlib.Path:
    built = pathlib.Path(halvexfs.library_path).resolve()
    lib = prefix / "lib"
    lib.mkdir(parents=True)
    for entry in built.parent.iterdir():
        if entry.name.startswith(("libHalvexFileServices.so", "libXEBPlatform.so")):
            shutil.copy(entry.resolve(), lib / entry.name)
    return lib


def _import_in_child(env: dict[str, str | None]) -> subprocess.CompletedProcess[str]:
    return subprocess.run(
        [sys.executable, "-c", "import halvexfs; print(halvexfs.library_path); "
         "print(halvexfs.get_file_extension('a.prt.2', True))"],
        env={k: v for k, v in env.items() if v is not None}, capture_output=True, text=True,
        timeout=60)


def test_library_found_through_an_install_prefix(tmp_path: pathlib.Path) -> None:
    lib = _prefix_with_libraries(tmp_path / "prefix")
    env: dict[str, str | None] = dict(os.environ)
    env.update(HALVEXFS_LIBRARY=None, HALVEXFS_PREFIX=str(tmp_path / "prefix"))
    child = _import_in_child(env)
    assert child.returncode == 0, child.stderr
    found, extension = child.stdout.splitlines()
    assert pathlib.Path(found).parent == lib
    assert extension == "prt.2"

    env["HALVEXFS_PREFIX"] = str(tmp_path / "nothing-here")
    child = _import_in_child(env)
    assert child.returncode != 0
    assert "holds no" in child.stderr


def test_library_found_in_the_prefix_the_module_is_installed_in(tmp_path: pathlib.Path) -> None:
    lib = _prefix_with_libraries(tmp_path / "prefix")
    python = tmp_path / "prefix" / "share" / "halvex" / "python"
    shutil.copytree(pathlib.Path(halvexfs.__file__).parent, python / "halvexfs")
    env: dict[str, str | None] = dict(os.environ)
    env.update(HALVEXFS_LIBRARY=None, HALVEXFS_PREFIX=None, PYTHONPATH=str(python))
    child = _import_in_child(env)
    assert child.returncode == 0, child.stderr
    assert pathlib.Path(child.stdout.splitlines()[0]).parent == lib
