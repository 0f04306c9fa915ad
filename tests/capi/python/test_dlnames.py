"""The DLName services through Python, over the process's registry (the
settings folder of conftest holds no definitions file): each test registers
names of its own."""

from __future__ import annotations

import os
import pathlib
import subprocess
import sys
from typing import Callable

import pytest

import halvexfs


def test_a_name_registered_resolved_and_found_again(tmp_path: pathlib.Path) -> None:
    folder = str(tmp_path / "plans")
    assert halvexfs.register_dlname("PY_PLANS", folder) is True
    assert halvexfs.register_dlname("PY_PLANS", folder) is False  # had that folder already
    assert halvexfs.dlname_exists("PY_PLANS") and not halvexfs.dlname_exists("py_plans")
    assert halvexfs.resolve_dlname_path("PY_PLANS/2024/plan.txt") == os.path.join(
        folder, "2024", "plan.txt")
    assert halvexfs.resolve_dlname_path(pathlib.PurePosixPath("PY_PLANS/a")) == os.path.join(
        folder, "a")
    assert halvexfs.resolve_dlname_path(b"PY_PLANS/a") == os.fsencode(os.path.join(folder, "a"))
    assert halvexfs.find_dlname_for_folder(folder) == "PY_PLANS"
    assert halvexfs.find_dlname_for_folder(os.fsencode(folder)) == b"PY_PLANS"
    assert halvexfs.find_dlname_for_folder(folder + "/") is None  # another folder, exactly
    assert halvexfs.find_real_folder_in("XEBDLN://PY_PLANS/plan.txt") == folder
    assert halvexfs.find_real_folder_in("nothing registered here") is None


def test_listing_by_prefix() -> None:
    for name in ("PY_LIST_A", "PY_LIST_B", "PY_OTHER"):
        halvexfs.register_dlname(name, f"/srv/{name.lower()}")
    assert halvexfs.list_dlnames("PY_LIST") == ["PY_LIST_A", "PY_LIST_B"]
    assert halvexfs.list_dlnames(b"PY_LIST_B") == [b"PY_LIST_B"]
    assert {"PY_LIST_A", "PY_OTHER"} <= set(halvexfs.list_dlnames())
    assert halvexfs.list_dlnames("PY_NONE") == []


def test_refusals() -> None:
    cases: list[tuple[Callable[[], object], str]] = [
        (lambda: halvexfs.register_dlname("PY BAD", "/srv/x"), "holds a separator"),
        (lambda: halvexfs.register_dlname("PY_REL", "relative/x"), "is not absolute"),
        (lambda: halvexfs.register_dlname("", "/srv/x"), "name is empty"),
        (lambda: halvexfs.register_dlname("PY_EMPTY", ""), "folder is empty"),
        (lambda: halvexfs.resolve_dlname_path("PY_UNKNOWN/x"),
         "does not begin with a registered DLName"),
        (lambda: halvexfs.resolve_dlname_path(""), "path is empty"),
        (lambda: halvexfs.find_dlname_for_folder(""), "folder is empty"),
    ]
    for call, words in cases:
        with pytest.raises(halvexfs.HalvexValueError) as refused:
            call()
        assert words in str(refused.value)
    assert not halvexfs.dlname_exists("PY_BAD")


def test_report_location(monkeypatch: pytest.MonkeyPatch, tmp_path: pathlib.Path) -> None:
    monkeypatch.delenv("XEBReport", raising=False)
    with pytest.raises(halvexfs.HalvexError, match="XEBReport is unset or empty") as unset:
        halvexfs.register_report_location()
    assert not isinstance(unset.value, (ValueError, OSError))
    monkeypatch.setenv("XEBReport", str(tmp_path))
    assert halvexfs.register_report_location() == "DLNameReportLocation"
    assert halvexfs.find_dlname_for_folder(tmp_path) == "DLNameReportLocation"


def test_activation_setting(tmp_path: pathlib.Path) -> None:
    # Read from the settings folder: a fresh process for each.
    script = "import halvexfs; print(halvexfs.dlnames_active())"
    answers = []
    for content in (None, "0", "1"):
        settings = tmp_path / f"settings-{content}"
        settings.mkdir()
        if content is not None:
            (settings / "DLNameActivation").write_text(content)
        child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               env=dict(os.environ, XEBSettingsDir=str(settings)), timeout=60)
        assert child.returncode == 0, child.stderr
        answers.append(child.stdout.strip())
    assert answers == ["True", "True", "False"]
