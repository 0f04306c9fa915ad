"""Errors as Python's own: the OSError subclass os would raise, with errno,
strerror and filename, that is also a HalvexError with the result code; a
ValueError for a refused argument; and the table that turns result codes
back into errno values, held to the platform's own."""

from __future__ import annotations

import errno
import os
import pathlib
import pickle
import re
import sys
from typing import Any, Callable

import pytest

import halvexfs
from halvexfs import _errors

ROOT = pathlib.Path(__file__).resolve().parents[3]


def _raised(call: Callable[[], object]) -> BaseException:
    try:
        call()
    except BaseException as e:  # noqa: B902 - the test looks at what came
        return e
    raise AssertionError("nothing was raised")


def test_system_failures_are_the_os_errors_os_would_raise(tmp_path: pathlib.Path,
                                                         temporary_directory: str) -> None:
    missing = tmp_path / "missing"
    a_file = tmp_path / "file.txt"
    a_file.write_bytes(b"")
    os.mkdir(os.path.join(temporary_directory, "taken"))
    cases: list[tuple[str, Callable[[], object], type, type, int, object]] = [
        ("listing a missing folder", lambda: halvexfs.get_file_names(missing),
         halvexfs.HalvexFileNotFoundError, FileNotFoundError, errno.ENOENT, missing),
        ("listing a file", lambda: halvexfs.get_file_names(str(a_file)),
         halvexfs.HalvexNotADirectoryError, NotADirectoryError, errno.ENOTDIR, str(a_file)),
        ("listing, bytes", lambda: halvexfs.iter_file_names(os.fsencode(missing)),
         halvexfs.HalvexFileNotFoundError, FileNotFoundError, errno.ENOENT, os.fsencode(missing)),
        ("size of a missing file", lambda: halvexfs.get_file_size(missing),
         halvexfs.HalvexFileNotFoundError, FileNotFoundError, errno.ENOENT, missing),
        ("date of a missing file", lambda: halvexfs.get_file_date_of_creation(str(missing)),
         halvexfs.HalvexFileNotFoundError, FileNotFoundError, errno.ENOENT, str(missing)),
        ("a working folder that exists", lambda: halvexfs.create_temporary_folder("taken"),
         halvexfs.HalvexFileExistsError, FileExistsError, errno.EEXIST, "taken"),
        ("deleting a missing working folder",
         lambda: halvexfs.delete_temporary_folder(os.path.join(temporary_directory, "none")),
         halvexfs.HalvexFileNotFoundError, FileNotFoundError, errno.ENOENT,
         os.path.join(temporary_directory, "none")),
    ]
    for what, call, kind, builtin, number, filename in cases:
        e = _raised(call)
        assert type(e) is kind, what
        assert isinstance(e, builtin) and isinstance(e, halvexfs.HalvexError), what
        assert isinstance(e, OSError)
        assert e.errno == number and e.strerror == os.strerror(number), what
        assert e.filename == filename, what  # the argument as it was given, as os keeps it
        assert (e.code & 0xFFFF0000) == 0x80070000 and e.message == e.strerror, what
        assert repr(filename) in str(e) and f"{e.code & 0xFFFFFFFF:08X}" in str(e), what


def test_except_file_not_found_error_catches_a_listing_of_a_missing_folder() -> None:
    try:
        halvexfs.get_file_names("/no/such/folder")
    except FileNotFoundError as e:
        assert e.filename == "/no/such/folder"
        assert str(e) == ("[Errno 2] No such file or directory: '/no/such/folder' "
                          "(get_file_names: 0x80070002)")
    else:
        raise AssertionError("no FileNotFoundError")


@pytest.mark.skipif(sys.platform == "win32" or not hasattr(os, "fork"), reason="POSIX users")
def test_access_denied_is_a_permission_error(tmp_path: pathlib.Path) -> None:
    locked = tmp_path / "locked"
    locked.mkdir(mode=0o700)
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:  # pragma: no cover - the child reports through the pipe
        answer = "nothing raised"
        try:
            if os.geteuid() == 0:
                os.setuid(65534)  # root may read everything: ask as nobody
            else:
                os.chmod(locked, 0)
            halvexfs.get_file_names(locked)
        except BaseException as e:
            answer = f"{type(e).__name__} {isinstance(e, PermissionError)} {getattr(e, 'errno', '')}"
        os.write(write, answer.encode())
        os._exit(0)
    os.close(write)
    os.waitpid(pid, 0)
    with os.fdopen(read) as pipe:
        answer = pipe.read()
    os.chmod(locked, 0o700)
    assert answer == f"HalvexPermissionError True {errno.EACCES}"


@pytest.mark.parametrize("call, words", [
    (lambda: halvexfs.get_file_size(""), "path is empty"),
    (lambda: halvexfs.get_file_names("/tmp\0x"), "folder holds a NUL character"),
    (lambda: halvexfs.get_file_size(b"/tmp/\0"), "path holds a NUL character"),
    (lambda: halvexfs.test_folders("/tmp/a\0b"), "folder holds a NUL character"),
    (lambda: halvexfs.create_temporary_folder("../out"), "leads out of the temporary directory"),
    (lambda: halvexfs.delete_temporary_folder("/home"), "not lie strictly inside the temporary"),
    (lambda: halvexfs.delete_temporary_folder(""), "path is empty"),
    (lambda: halvexfs.is_full_file_path_available("plan.txt"), "lacks a folder or a file name"),
], ids=["empty path", "NUL in folder", "NUL in bytes", "NUL in a chain", "climbing name",
        "outside", "empty folder to delete", "bare name"])
def test_refused_arguments_are_value_errors(call: Callable[[], object], words: str,
                                            temporary_directory: str) -> None:
    e = _raised(call)
    assert isinstance(e, halvexfs.HalvexValueError) and isinstance(e, ValueError)
    assert not isinstance(e, OSError)
    assert words in str(e) and words in e.message
    assert e.code in (halvexfs.E_INVALIDARG, halvexfs.E_FAIL)


def test_a_chain_that_cannot_be_made_is_an_os_error_without_errno(tmp_path: pathlib.Path) -> None:
    (tmp_path / "file").write_bytes(b"")
    e = _raised(lambda: halvexfs.test_folders(tmp_path / "file" / "sub"))
    assert type(e) is halvexfs.HalvexOSError
    assert e.errno is None and e.filename == tmp_path / "file" / "sub"
    assert e.code == halvexfs.E_FAIL
    assert str(e) == f"a folder of the chain cannot be made: {e.filename!r} (test_folders: 0x80004005)"


def test_errors_survive_pickling() -> None:
    errors: list[halvexfs.HalvexError] = [
        _errors.system_error("get_file_names", 0x80070002 - (1 << 32), "/x", None),
        halvexfs.HalvexValueError("delete_temporary_folder", halvexfs.E_FAIL, "outside"),
        halvexfs.HalvexError("read_preferences", halvexfs.E_FAIL, "none saved"),
    ]
    for e in errors:
        back: Any = pickle.loads(pickle.dumps(e))
        assert type(back) is type(e) and str(back) == str(e)
        assert (back.code, back.service, back.message) == (e.code, e.service, e.message)
        if isinstance(e, OSError):
            assert (back.errno, back.filename) == (e.errno, e.filename)


def _defines() -> dict[str, int]:
    """The result codes of XEBResult.h by name: its #defines, and the
    system's failures of its X(NAME, number, words) list."""
    text = (ROOT / "platform" / "XEBResult.h").read_text()
    found = {name: int(value, 16) - (1 << 32)
             for name, value in re.findall(r"#define (\w+) \(\(HRESULT\)0x([0-9A-F]+)L\)", text)}
    for name, number in re.findall(r"^  X\((\w+), (\d+),", text, re.MULTILINE):
        found[f"XEB_E_{name}"] = (0x80070000 | int(number)) - (1 << 32)
    return found


@pytest.mark.skipif(sys.platform == "win32", reason="Windows gives its own errno to each code")
def test_the_errno_table_turns_the_platforms_codes_back() -> None:
    defines = _defines()
    rows = re.findall(r"\{(E[A-Z]+), (\w+)\}",
                      (ROOT / "platform" / "src" / "ErrnoResults.cpp").read_text())
    assert len(rows) > 15
    errnos_of: dict[int, set[int]] = {}
    for name, result in rows:
        if hasattr(errno, name):
            errnos_of.setdefault(defines[result], set()).add(getattr(errno, name))
    for code, numbers in errnos_of.items():
        e = _raised(lambda: _errors.check("f", code, filename="/p"))
        if code == halvexfs.E_INVALIDARG:
            assert isinstance(e, halvexfs.HalvexValueError)  # EINVAL: a refused argument
            continue
        assert isinstance(e, halvexfs.HalvexOSError), hex(code)
        assert e.errno in numbers, (hex(code), e.errno, numbers)
        assert isinstance(e, type(OSError(min(numbers), ""))), hex(code)
    # A code of the operating system the table does not know is an OSError
    # all the same, without an errno.
    e = _raised(lambda: _errors.check("f", 0x8007FFFF - (1 << 32)))
    assert type(e) is halvexfs.HalvexOSError and e.errno is None
