"""The exchange preferences: the user's lists of exchange spaces and
team-work spaces, with the export folder both share."""

from __future__ import annotations

import ctypes
import enum
from typing import AnyStr, Iterable

from . import _library as lib
from ._errors import E_FAIL, HalvexError, HalvexValueError, check
from ._library import TEXT, TEXT_OUT, PathOf, TextList, declare

_read = declare("hfs_read_preference_file", ctypes.c_int32, ctypes.POINTER(ctypes.c_void_p),
                *TEXT_OUT, counterpart="read_preferences")
_save = declare("hfs_save_to_preference_file", ctypes.c_int32, ctypes.c_void_p, *TEXT,
                counterpart="save_preferences")


class ExchangeMode(enum.IntEnum):
    """Which list a preference function works on."""

    EXCHANGE_SPACE = 1
    TEAM_WORK_SPACE = 2


def _mode(service: str, mode: ExchangeMode | int) -> ExchangeMode:
    try:
        return ExchangeMode(mode)
    except ValueError:
        raise ValueError(f"{service}: mode should be an ExchangeMode, not {mode!r}") from None


def _read_raw(mode: ExchangeMode) -> tuple[int, list[bytes], bytes]:
    handle = ctypes.c_void_p()
    folder = lib.TextOut()
    code: int = _read(mode, ctypes.byref(handle), *folder.refs())
    export_folder = folder.take()
    with TextList(handle.value) if handle.value else TextList() as found:
        return code, list(found.items()), export_folder


def read_preferences(mode: ExchangeMode | int) -> tuple[list[str], str]:
    """(entries, export folder): the list of mode from the preference store
    (preferences.db in the settings folder). HalvexError when no list of
    mode is saved, or there is no store.

    >>> halvexfs.save_preferences(halvexfs.ExchangeMode.EXCHANGE_SPACE,
    ...                           ["/srv/a", "/srv/b"], "/srv/export")
    >>> halvexfs.read_preferences(halvexfs.ExchangeMode.EXCHANGE_SPACE)
    (['/srv/a', '/srv/b'], '/srv/export')
    """
    chosen = _mode("read_preferences", mode)
    code, entries, folder = _read_raw(chosen)
    check("read_preferences", code,
          failed=f"no list of {chosen.name} is saved, or there is no preference store")
    return [lib.decode(e) for e in entries], lib.decode(folder)


def save_preferences(mode: ExchangeMode | int, entries: Iterable[str | bytes],
                     export_folder: PathOf[AnyStr]) -> None:
    """Saves entries as the list of mode and export_folder as the export
    folder of both lists, in one commit; then reads them back, since the
    store may not keep what it was given. HalvexValueError for no entries,
    HalvexError when nothing could be saved or the store did not keep it.

    >>> halvexfs.save_preferences(halvexfs.ExchangeMode.TEAM_WORK_SPACE, ["/srv/t"], "/srv/x")
    >>> halvexfs.read_preferences(2)
    (['/srv/t'], '/srv/x')
    """
    chosen = _mode("save_preferences", mode)
    if isinstance(entries, (str, bytes)):
        raise TypeError("save_preferences: entries should be a list of texts, "
                        f"not {type(entries).__name__}")
    wanted = [lib.encode(lib.any_text("save_preferences", "entries", e)) for e in entries]
    folder = lib.encode(lib.fspath("save_preferences", "export_folder", export_folder))
    with TextList.of(wanted) as given:
        code: int = _save(chosen, given.handle, *lib.inputs(folder))
    if code == E_FAIL and not wanted:
        raise HalvexValueError("save_preferences", code, "entries is empty")
    check("save_preferences", code, failed="the preference store cannot be written")
    read, entries_read, folder_read = _read_raw(chosen)
    if read < 0 or entries_read != wanted or folder_read != folder:
        raise HalvexError("save_preferences", E_FAIL, "the preference store did not keep the list")
