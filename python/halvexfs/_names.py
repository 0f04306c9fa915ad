"""Paths, names and extensions as text: nothing here touches the disk."""

from __future__ import annotations

import ctypes
from typing import Any, AnyStr, Callable, Sequence

from . import _library as lib
from ._errors import check
from ._library import TEXT, TEXT_OUT, TRUTH_OUT, PathOf, declare, like

_split = declare("hfs_split_folder_and_file_name", *TEXT, *TEXT_OUT, *TEXT_OUT,
                 counterpart="split_folder_and_file_name")
_join = declare("hfs_create_full_path", *TEXT, *TEXT, *TEXT_OUT, counterpart="create_full_path")
_check_special = declare("hfs_check_special_char", *TEXT, counterpart="check_special_char")
_remove_special = declare("hfs_remove_special_char", *TEXT, *TEXT_OUT,
                          counterpart="remove_special_char")
_path_length = declare("hfs_check_file_path_length", *TEXT, *TEXT, *TEXT, *TEXT_OUT,
                       counterpart="check_file_path_length")
_validate_format = declare("hfs_validate_format", *TEXT, *TEXT, *TEXT_OUT, *TEXT_OUT,
                           counterpart="validate_format")
_format_matches = declare("hfs_format_corresponding_with_file_extension", *TEXT, *TEXT,
                          *TRUTH_OUT, counterpart="format_corresponding_with_file_extension")
_extension = declare("hfs_get_file_extension", *TEXT, ctypes.c_int, *TEXT_OUT,
                     counterpart="get_file_extension")
_generic = declare("hfs_get_file_generic_extension", *TEXT, *TEXT_OUT,
                   counterpart="get_file_generic_extension")
_file_name = declare("hfs_get_file_name", *TEXT, ctypes.c_int, *TEXT_OUT,
                     counterpart="get_file_name")


def _text_answer(service: str, function: Callable[..., Any], sample: AnyStr,
                 texts: Sequence[str | bytes], extra: Sequence[Any] = ()) -> AnyStr:
    """The one text output of function, as the kind of sample."""
    code, (answer,) = lib.call_with_texts(function, texts, 1, extra)
    check(service, code)
    return like(sample, answer)


def split_folder_and_file_name(path: PathOf[AnyStr]) -> tuple[AnyStr, AnyStr]:
    """The folder and file-name parts of path, split at its last separator
    (the slash or the backslash, on every system).

    >>> halvexfs.split_folder_and_file_name("/srv/data/plan.txt")
    ('/srv/data', 'plan.txt')
    >>> halvexfs.split_folder_and_file_name(b"plan.txt")
    (b'', b'plan.txt')
    """
    path_s = lib.fspath("split_folder_and_file_name", "path", path)
    code, (folder, name) = lib.call_with_texts(_split, [path_s], 2)
    check("split_folder_and_file_name", code)
    return like(path_s, folder), like(path_s, name)


def create_full_path(folder: PathOf[AnyStr], file_name: PathOf[AnyStr]) -> AnyStr:
    """file_name joined onto folder with the native separator.

    >>> halvexfs.create_full_path("/srv/data", "plan.txt")
    '/srv/data/plan.txt'
    >>> halvexfs.create_full_path(pathlib.Path("/srv/data"), "plan.txt")
    '/srv/data/plan.txt'
    """
    folder_s = lib.fspath("create_full_path", "folder", folder)
    name_s = lib.fspath("create_full_path", "file_name", file_name)
    lib.same_kind(folder_s, name_s)
    return _text_answer("create_full_path", _join, folder_s, [folder_s, name_s])


def check_special_char(brief_name: str | bytes) -> bool:
    """Whether brief_name holds none of the characters \\ / : * ? " | < > , ! ; @.

    >>> halvexfs.check_special_char("plan"), halvexfs.check_special_char("a:b")
    (True, False)
    """
    value = lib.any_text("check_special_char", "brief_name", brief_name)
    code: int = _check_special(*lib.inputs(value))
    return code == 0


def remove_special_char(brief_name: AnyStr) -> AnyStr:
    """brief_name without those characters and without its outer spaces.

    >>> halvexfs.remove_special_char(" pa:rt*1 ")
    'part1'
    """
    value = lib.text("remove_special_char", "brief_name", brief_name)
    return _text_answer("remove_special_char", _remove_special, value, [value])


def check_file_path_length(folder: PathOf[AnyStr], file_name: AnyStr,
                           extension: AnyStr) -> tuple[int, AnyStr]:
    """Whether folder\\file_name.extension keeps to 259 characters (UTF-16
    units): (S_OK, '') when it does, (S_FALSE, the shortened file name) when
    file_name had to be cut, (E_FAIL, '') when no name at all would fit.
    The code is the answer here, never raised.

    >>> halvexfs.check_file_path_length("/srv/data", "plan", "txt")
    (0, '')
    >>> halvexfs.check_file_path_length("f" * 250, "abcdefghij", "txt")
    (1, 'abcd')
    """
    folder_s = lib.fspath("check_file_path_length", "folder", folder)
    name = lib.text("check_file_path_length", "file_name", file_name)
    ext = lib.text("check_file_path_length", "extension", extension)
    lib.same_kind(folder_s, name, ext)
    code, (shortened,) = lib.call_with_texts(_path_length, [folder_s, name, ext], 1)
    return code, like(name, shortened)


def validate_format(brief_name: AnyStr, extension: AnyStr) -> tuple[int, AnyStr, str]:
    """(code, completed name, message key): brief_name completed with
    extension (appended as given, unless it already stands in the name).
    E_INVALIDARG with the key "InvalidBriefName" (empty, or only the
    extension) or "InvalidBriefName_SpecialChar"; with an empty key for an
    empty extension. The code is the answer here, never raised.

    >>> halvexfs.validate_format("part", ".prt")
    (0, 'part.prt', '')
    >>> code, name, key = halvexfs.validate_format("a?", ".prt")
    >>> code == halvexfs.E_INVALIDARG, key
    (True, 'InvalidBriefName_SpecialChar')
    """
    name = lib.text("validate_format", "brief_name", brief_name)
    ext = lib.text("validate_format", "extension", extension)
    lib.same_kind(name, ext)
    code, (completed, key) = lib.call_with_texts(_validate_format, [name, ext], 2)
    return code, like(name, completed), lib.decode(key)


def format_corresponding_with_file_extension(format_text: str | bytes,
                                             path: PathOf[AnyStr]) -> bool:
    """Whether the format text names path's extension, case aside.

    >>> halvexfs.format_corresponding_with_file_extension("Text (*.txt)", "notes.TXT")
    True
    >>> halvexfs.format_corresponding_with_file_extension("Parts (*.prt.*)", "a.prt.12")
    True
    """
    service = "format_corresponding_with_file_extension"
    format_s = lib.any_text(service, "format_text", format_text)
    path_s = lib.fspath(service, "path", path)
    code, matches = lib.call_for_truth(_format_matches, [format_s, path_s])
    check(service, code)
    return matches


def get_file_extension(path: PathOf[AnyStr], with_version: bool = False) -> AnyStr:
    """path's extension, with its version suffix when with_version is true;
    empty when there is none.

    >>> halvexfs.get_file_extension("model.prt.3")
    'prt'
    >>> halvexfs.get_file_extension("model.prt.3", with_version=True)
    'prt.3'
    >>> halvexfs.get_file_extension(b"README")
    b''
    """
    path_s = lib.fspath("get_file_extension", "path", path)
    return _text_answer("get_file_extension", _extension, path_s, [path_s],
                        [1 if with_version else 0])


def get_file_generic_extension(path: PathOf[AnyStr]) -> AnyStr:
    """path's extension with its version suffix as one star.

    >>> halvexfs.get_file_generic_extension("model.prt.3")
    'prt.*'
    >>> halvexfs.get_file_generic_extension("notes.txt")
    'txt'
    """
    path_s = lib.fspath("get_file_generic_extension", "path", path)
    return _text_answer("get_file_generic_extension", _generic, path_s, [path_s])


def get_file_name(path: PathOf[AnyStr], with_extension: bool = True) -> AnyStr:
    """path's file name; cut at its first dot when with_extension is false.

    >>> halvexfs.get_file_name("/d/my.model.txt")
    'my.model.txt'
    >>> halvexfs.get_file_name("/d/my.model.txt", with_extension=False)
    'my'
    """
    path_s = lib.fspath("get_file_name", "path", path)
    return _text_answer("get_file_name", _file_name, path_s, [path_s],
                        [1 if with_extension else 0])
