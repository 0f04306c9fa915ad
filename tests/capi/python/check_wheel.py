"""The wheel needs nothing else: installed with pip into a fresh virtual
environment, the module is imported and called there by a Python that sees
nothing of the build tree (isolated mode, no environment variable at all,
another working folder), and loads the libraries the wheel brought.

Usage: check_wheel.py WHEEL VERSION WORK_DIR"""

from __future__ import annotations

import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# Run inside the environment: what the module found, and what it answers.
_PROBE = r"""
import json, os, shutil, tempfile, halvexfs
with halvexfs.TemporaryFolder("wheel") as folder:
    open(os.path.join(folder, "bracket.prt.2"), "w").close()
    names = halvexfs.get_file_names(folder, ["prt"])
try:
    halvexfs.get_file_names("/no/such/folder")
    missing = "nothing raised"
except FileNotFoundError as e:
    missing = e.filename
# A read-only file comes with the catalogue's message, which the wheel ships.
# Root may write every file: it asks as nobody, in a child.
folder = tempfile.mkdtemp()
os.chmod(folder, 0o755)
open(os.path.join(folder, "ro.txt"), "w").close()
os.chmod(os.path.join(folder, "ro.txt"), 0o444)
if os.geteuid() == 0:
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.setuid(65534)
        os.write(write, json.dumps(halvexfs.validate_file_access(folder, "ro.txt")).encode())
        os._exit(0)
    os.close(write)
    os.waitpid(pid, 0)
    read_only = json.loads(os.read(read, 4096))
else:
    read_only = halvexfs.validate_file_access(folder, "ro.txt")
shutil.rmtree(folder)
maps = open("/proc/self/maps").read().split()
print(json.dumps({
    "module": halvexfs.__file__,
    "library": str(halvexfs.library_path),
    "version": halvexfs.version(),
    "extension": halvexfs.get_file_extension("model.prt.3", with_version=True),
    "names": names,
    "missing": missing,
    "read_only": read_only,
    "loaded": sorted({p for p in maps if "libHalvexFileServices" in p or "libXEBPlatform" in p}),
    "environment": dict(os.environ),
}))
"""


def _run(command: list[str], **options: object) -> str:
    done = subprocess.run(command, capture_output=True, text=True, timeout=240,
                          **options)  # type: ignore[call-overload]
    if done.returncode != 0:
        raise SystemExit(f"{command[0]} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    out: str = done.stdout
    return out


def _run_paths(library: pathlib.Path) -> list[str]:
    dynamic = _run(["readelf", "-d", str(library)])
    return re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[([^]]*)\]", dynamic)


def _check_environment(environment: pathlib.Path, wheel: pathlib.Path, version: str,
                       work: pathlib.Path) -> None:
    plain = {"PATH": "/usr/bin:/bin"}
    _run([sys.executable, "-m", "venv", str(environment)], env=plain)
    python = environment / "bin" / "python"
    _run([str(python), "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir",
          "--disable-pip-version-check", str(wheel)], env=plain, cwd=work)

    answer = json.loads(_run([str(python), "-I", "-c", _PROBE], env={}, cwd=work))
    site = pathlib.Path(answer["module"]).parent
    assert site.is_relative_to(environment.resolve()), answer["module"]
    assert pathlib.Path(answer["library"]).parent == site, answer["library"]
    assert answer["loaded"] and all(pathlib.Path(p).parent == site for p in answer["loaded"]), \
        answer["loaded"]
    # Python itself sets LC_CTYPE when it coerces the C locale to UTF-8.
    assert set(answer["environment"]) <= {"LC_CTYPE"}, answer["environment"]
    assert answer["version"] == version
    assert answer["extension"] == "prt.3"
    assert answer["names"] == ["bracket.prt.2"]
    assert answer["missing"] == "/no/such/folder"
    catalogue = (site / "msgcatalog" / "XEBCopyAsNew.msg").read_text()
    code, message = answer["read_only"]
    assert code == 0x80004005 - (1 << 32) and message and f"= {message}" in catalogue, message
    for library in ("libHalvexFileServices.so.0", "libXEBPlatform.so.0"):
        assert all(path == "$ORIGIN" for path in _run_paths(site / library)), library
    assert _run_paths(site / "libHalvexFileServices.so.0") == ["$ORIGIN"]


def main(wheel: pathlib.Path, version: str, work: pathlib.Path) -> None:
    expected = f"halvexfs-{version}-py3-none-linux_x86_64.whl"
    assert wheel.name == expected, (wheel.name, expected)
    with zipfile.ZipFile(wheel) as archive:
        held = set(archive.namelist())
    for member in ("halvexfs/__init__.py", "halvexfs/py.typed", "halvexfs/libHalvexFileServices.so.0",
                   "halvexfs/libXEBPlatform.so.0", "halvexfs/msgcatalog/XEBCopyAsNew.msg"):
        assert member in held, (member, sorted(held))

    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # In a folder every user may read: the probe asks as nobody, too.
    environment = pathlib.Path(tempfile.mkdtemp(prefix="halvexfs-wheel-")) / "venv"
    environment.parent.chmod(0o755)
    try:
        _check_environment(environment, wheel, version, work)
    finally:
        shutil.rmtree(environment.parent)
    shutil.rmtree(work)
    print(f"{wheel.name}: installed into a fresh environment and called there")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]).resolve(), sys.argv[2], pathlib.Path(sys.argv[3]).resolve())
