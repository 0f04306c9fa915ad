"""The text services through Python: answers, and the kinds of argument and
answer (str, bytes, os.PathLike) that os and os.path take and give."""

from __future__ import annotations

import os
import pathlib
from typing import Any, Callable

import pytest

import halvexfs


@pytest.mark.parametrize("path, with_version, extension, generic", [
    ("model.prt.3", False, "prt", "prt.*"),
    ("model.prt.3", True, "prt.3", "prt.*"),
    ("/d/notes.txt", True, "txt", "txt"),
    ("README", True, "", ""),
    ("/d/\u00e9t\u00e9.pr\u00e9.12", True, "pr\u00e9.12", "pr\u00e9.*"),
])
def test_extensions(path: str, with_version: bool, extension: str, generic: str) -> None:
    assert halvexfs.get_file_extension(path, with_version) == extension
    assert halvexfs.get_file_generic_extension(path) == generic


def test_names_and_paths() -> None:
    assert halvexfs.split_folder_and_file_name("/srv/data/plan.txt") == ("/srv/data", "plan.txt")
    assert halvexfs.create_full_path("/srv/data", "plan.txt") == os.path.join("/srv/data",
                                                                              "plan.txt")
    assert halvexfs.get_file_name("/d/my.model.txt", with_extension=False) == "my"
    assert halvexfs.get_file_name("/d/a\0b.txt") == "a\0b.txt"  # a NUL travels both ways
    assert halvexfs.check_special_char("plan")
    assert not halvexfs.check_special_char("a:b")
    assert halvexfs.remove_special_char(" a:b ") == "ab"
    assert halvexfs.validate_format("a?", ".prt") == (
        halvexfs.E_INVALIDARG, "a?.prt", "InvalidBriefName_SpecialChar")
    assert halvexfs.check_file_path_length("f" * 250, "abcdefghij", "txt") == (
        halvexfs.S_FALSE, "abcd")
    assert halvexfs.format_corresponding_with_file_extension("Text (*.txt)", "notes.TXT")


# Each text service with a str argument and the answer it gives; the same
# call with bytes must answer bytes, with a pathlib.Path the same str.
_SERVICES: list[tuple[str, Callable[..., Any], tuple[str, ...], Any]] = [
    ("split", halvexfs.split_folder_and_file_name, ("/srv/d\u00e9/plan.txt",),
     ("/srv/d\u00e9", "plan.txt")),
    ("join", halvexfs.create_full_path, ("/srv/data", "plan.txt"), "/srv/data/plan.txt"),
    ("extension", halvexfs.get_file_extension, ("/d/model.prt.3",), "prt"),
    ("generic", halvexfs.get_file_generic_extension, ("/d/model.prt.3",), "prt.*"),
    ("name", halvexfs.get_file_name, ("/d/model.prt.3",), "model.prt.3"),
    ("format", halvexfs.format_corresponding_with_file_extension, ("Parts (*.prt)", "a.prt"),
     True),
    ("fit", halvexfs.check_file_path_length, ("/d", "plan", "txt"), (0, "")),
]


def _as_bytes(value: Any) -> Any:
    if isinstance(value, str):
        return os.fsencode(value)
    if isinstance(value, tuple):
        return tuple(_as_bytes(v) for v in value)
    return value


@pytest.mark.parametrize("what, service, arguments, answer", _SERVICES, ids=[s[0] for s in _SERVICES])
def test_str_bytes_and_path_like_arguments(what: str, service: Callable[..., Any],
                                           arguments: tuple[str, ...], answer: Any) -> None:
    assert service(*arguments) == answer
    assert service(*_as_bytes(arguments)) == _as_bytes(answer)
    # A path-like object is taken where a path is; the format text stays a text.
    first = arguments[0] if what != "format" else arguments[1]
    rest = list(arguments)
    rest[rest.index(first)] = pathlib.PurePosixPath(first)  # type: ignore[call-overload]
    assert service(*rest) == answer


@pytest.mark.parametrize("call", [
    lambda: halvexfs.get_file_extension(None),  # type: ignore[type-var]
    lambda: halvexfs.get_file_extension(3),  # type: ignore[type-var]
    lambda: halvexfs.check_special_char(pathlib.Path("a")),  # type: ignore[arg-type]
    lambda: halvexfs.create_full_path("/d", b"plan"),  # type: ignore[type-var]
    lambda: halvexfs.validate_format(b"part", ".prt"),  # type: ignore[type-var]
], ids=["None", "number", "path for a name", "str and bytes", "bytes and str"])
def test_arguments_of_another_type_are_refused(call: Callable[[], object]) -> None:
    with pytest.raises(TypeError):
        call()


def test_bytes_that_are_not_utf8_come_back_as_they_were() -> None:
    assert halvexfs.get_file_name(b"/d/\xff\xfe.prt.1") == b"\xff\xfe.prt.1"
    assert halvexfs.get_file_name("/d/\udcff.prt.1") == "\udcff.prt.1"
    assert halvexfs.get_file_extension(b"/d/a.\xe9.2", True) == b"\xe9.2"
