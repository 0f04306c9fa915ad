"""The exchange preferences through Python: what is saved is read back, in
either mode, texts of any kind; and what is refused."""

from __future__ import annotations

import os
import pathlib
import subprocess
import sys

import pytest

import halvexfs

EXCHANGE = halvexfs.ExchangeMode.EXCHANGE_SPACE
TEAM_WORK = halvexfs.ExchangeMode.TEAM_WORK_SPACE


def test_saved_lists_are_read_back() -> None:
    exchange = ["/srv/a", "/srv/\u00e9t\u00e9", "/srv/\udcff-raw"]
    halvexfs.save_preferences(EXCHANGE, exchange, pathlib.Path("/srv/export"))
    halvexfs.save_preferences(TEAM_WORK, [b"/srv/t"], b"/srv/export2")
    assert halvexfs.read_preferences(EXCHANGE) == (exchange, "/srv/export2")  # shared folder
    assert halvexfs.read_preferences(2) == (["/srv/t"], "/srv/export2")
    halvexfs.save_preferences(1, ("/srv/only",), "/srv/export")
    assert halvexfs.read_preferences(EXCHANGE) == (["/srv/only"], "/srv/export")


def test_refusals() -> None:
    with pytest.raises(halvexfs.HalvexValueError, match="entries is empty"):
        halvexfs.save_preferences(EXCHANGE, [], "/srv/export")
    for bad_mode in (0, 3):
        with pytest.raises(ValueError, match="mode should be an ExchangeMode"):
            halvexfs.read_preferences(bad_mode)
        with pytest.raises(ValueError, match="mode should be an ExchangeMode"):
            halvexfs.save_preferences(bad_mode, ["/a"], "/x")
    with pytest.raises(TypeError):
        halvexfs.save_preferences(EXCHANGE, "/srv/a", "/x")  # one text is not a list
    with pytest.raises(TypeError):
        halvexfs.save_preferences(EXCHANGE, [None], "/x")  # type: ignore[list-item]


def test_reading_what_was_never_saved(tmp_path: pathlib.Path) -> None:
    # The store is opened once a process: a fresh process on a fresh folder.
    script = ("import halvexfs\n"
              "try:\n"
              "    halvexfs.read_preferences(1)\n"
              "except halvexfs.HalvexError as e:\n"
              "    print(type(e).__name__, e.message)\n")
    child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                           env=dict(os.environ, XEBSettingsDir=str(tmp_path)), timeout=60)
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == ("HalvexError no list of EXCHANGE_SPACE is saved, "
                                    "or there is no preference store")
