"""Logical directory names (DLNames): names that stand for real folders."""

from __future__ import annotations

import ctypes
from typing import AnyStr, overload

from . import _library as lib
from ._errors import E_FAIL, E_INVALIDARG, HalvexValueError, check
from ._library import TEXT, TEXT_OUT, TRUTH_OUT, PathOf, TextList, declare, like

_exists = declare("hfs_check_if_dlname_exists", *TEXT, *TRUTH_OUT, counterpart="dlname_exists")
_active = declare("hfs_get_dlname_setting_activation_status", *TRUTH_OUT,
                  counterpart="dlnames_active")
_list = declare("hfs_get_dlnames", *TEXT, ctypes.c_void_p, counterpart="list_dlnames")
_for_folder = declare("hfs_get_existing_dlname_for_file_path", *TEXT, *TEXT_OUT,
                      counterpart="find_dlname_for_folder")
_real_name = declare("hfs_get_real_name_if_dlname", *TEXT, *TEXT_OUT,
                     counterpart="find_real_folder_in")
_real_path = declare("hfs_get_real_path_from_dlname", *TEXT, *TEXT_OUT,
                     counterpart="resolve_dlname_path")
_register = declare("hfs_set_dlname_for_path", *TEXT, *TEXT, counterpart="register_dlname")
_report = declare("hfs_set_report_location_dlname", *TEXT_OUT,
                  counterpart="register_report_location")


def dlname_exists(name: str | bytes) -> bool:
    """Whether a DLName equal to name is registered (case counts).

    >>> halvexfs.register_dlname("PLANS", "/srv/plans")
    True
    >>> halvexfs.dlname_exists("PLANS"), halvexfs.dlname_exists("plans")
    (True, False)
    """
    value = lib.any_text("dlname_exists", "name", name)
    code, exists = lib.call_for_truth(_exists, [value])
    check("dlname_exists", code)
    return exists


def dlnames_active() -> bool:
    """Whether DLNames are on: true unless the activation setting (the file
    DLNameActivation of the settings folder) is 1.

    >>> halvexfs.dlnames_active()
    True
    """
    code, active = lib.call_for_truth(_active, [])
    check("dlnames_active", code, failed="the settings component cannot be made")
    return active


@overload
def list_dlnames(prefix: str | None = None) -> list[str]: ...
@overload
def list_dlnames(prefix: bytes) -> list[bytes]: ...


def list_dlnames(prefix: str | bytes | None = None) -> list[str] | list[bytes]:
    """The registered DLNames that begin with prefix (every one without it),
    in registry order; [] when none does.

    >>> halvexfs.register_dlname("DOCS", "/srv/docs")
    True
    >>> "DOCS" in halvexfs.list_dlnames(), halvexfs.list_dlnames("DOC")
    (True, ['DOCS'])
    """
    value = None if prefix is None else lib.any_text("list_dlnames", "prefix", prefix)
    with TextList() as found:
        args = lib.inputs(value) if value is not None else [None, 0]
        code: int = _list(*args, found.handle)
        names = list(found.items())
    # The service fails also when nothing matched; only a failure that still
    # brought names is the registry's own.
    if code < 0 and names:
        check("list_dlnames", code, failed="the registry's list cannot be had")
    if isinstance(value, bytes):
        return names
    return [lib.decode(name) for name in names]


def find_dlname_for_folder(folder: PathOf[AnyStr]) -> AnyStr | None:
    """The first DLName, in registry order, whose folder is folder exactly
    (no normalising: a trailing separator makes another folder); None when
    none is.

    >>> halvexfs.register_dlname("REPORTS", "/srv/reports")
    True
    >>> halvexfs.find_dlname_for_folder("/srv/reports")
    'REPORTS'
    >>> halvexfs.find_dlname_for_folder("/srv/reports/") is None
    True
    """
    folder_s = lib.fspath("find_dlname_for_folder", "folder", folder)
    code, (found,) = lib.call_with_texts(_for_folder, [folder_s], 1)
    if found:
        return like(folder_s, found)
    # Without a match the code is that of resolving the last DLName: only a
    # refused folder is an error.
    if code == E_INVALIDARG:
        check("find_dlname_for_folder", code, texts={"folder": folder_s})
    return None


def find_real_folder_in(text: AnyStr) -> AnyStr | None:
    """The real folder of the last registered DLName, in registry order,
    that occurs in text after its first character; None when none does.

    >>> halvexfs.register_dlname("LIB", "/work/lib")
    True
    >>> halvexfs.find_real_folder_in("XEBDLN://LIB/plan.txt")
    '/work/lib'
    >>> halvexfs.find_real_folder_in("LIB/plan.txt") is None
    True
    """
    value = lib.text("find_real_folder_in", "text", text)
    code, (folder,) = lib.call_with_texts(_real_name, [value], 1)
    check("find_real_folder_in", code)
    return like(value, folder) if folder else None


def resolve_dlname_path(path: PathOf[AnyStr]) -> AnyStr:
    """The real path of a DLName path (a DLName, then the path inside its
    folder); HalvexValueError when path does not begin with a registered
    DLName.

    >>> halvexfs.register_dlname("PARTS", "/work/parts")
    True
    >>> halvexfs.resolve_dlname_path("PARTS/2024/bracket.prt")
    '/work/parts/2024/bracket.prt'
    """
    path_s = lib.fspath("resolve_dlname_path", "path", path)
    code, (real,) = lib.call_with_texts(_real_path, [path_s], 1)
    check("resolve_dlname_path", code, texts={"path": path_s}, failed_argument=True,
          failed=f"{path_s!r} has no folder part or file name to translate")
    if not real:
        raise HalvexValueError("resolve_dlname_path", E_FAIL,
                               f"{path_s!r} does not begin with a registered DLName")
    return like(path_s, real)


def register_dlname(name: AnyStr, folder: PathOf[AnyStr]) -> bool:
    """Registers name for folder (absolute) in the running process: True,
    or False when name stood for folder already. HalvexValueError for an
    empty name or folder, a name holding a separator, ':', '=' or white
    space, or a folder that is not absolute. The definitions file is not
    changed.

    >>> halvexfs.register_dlname("DATA", "/work/data")
    True
    >>> halvexfs.register_dlname("DATA", "/work/data")
    False
    >>> halvexfs.register_dlname("DA TA", "/work/data")
    Traceback (most recent call last):
    halvexfs.HalvexValueError: register_dlname: 'DA TA' holds a separator, ':', '=' or white space, or '/work/data' is not absolute (0x80070057)
    """
    name_s = lib.text("register_dlname", "name", name)
    folder_s = lib.fspath("register_dlname", "folder", folder)
    lib.same_kind(name_s, folder_s)
    code: int = _register(*lib.inputs(name_s, folder_s))
    empty = "name is empty" if len(name_s) == 0 else "folder is empty"
    check("register_dlname", code, texts={"name": name_s, "folder": folder_s},
          failed=empty, failed_argument=True,
          invalid=f"{name_s!r} holds a separator, ':', '=' or white space, "
                  f"or {folder_s!r} is not absolute")
    return code == 0


def register_report_location() -> str:
    """Registers the folder named by the environment variable XEBReport as
    the DLName "DLNameReportLocation", and gives that name. HalvexError when
    XEBReport is unset or empty.

    >>> os.environ["XEBReport"] = "/srv/reports"
    >>> halvexfs.register_report_location()
    'DLNameReportLocation'
    >>> halvexfs.resolve_dlname_path("DLNameReportLocation/r.txt")
    '/srv/reports/r.txt'
    """
    code, (name,) = lib.call_with_texts(_report, [], 1)
    check("register_report_location", code, failed="XEBReport is unset or empty",
          invalid="XEBReport does not name an absolute folder")
    return lib.decode(name)
