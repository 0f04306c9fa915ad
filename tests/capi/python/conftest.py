"""Every test of the Python module runs with a settings folder of its own,
so that DLName definitions and preferences of the user are never read or
written; it is set before the library is first used."""

from __future__ import annotations

import os
import shutil
import tempfile
from typing import Iterator

import pytest

_SETTINGS = tempfile.mkdtemp(prefix="halvexfs-settings-")
os.environ["XEBSettingsDir"] = _SETTINGS
os.environ.pop("XEBDLNameDefinitions", None)
os.environ.pop("XEBReport", None)


@pytest.fixture(scope="session", autouse=True)
def _settings_removed_at_the_end() -> Iterator[None]:
    yield
    shutil.rmtree(_SETTINGS, ignore_errors=True)


@pytest.fixture
def temporary_directory(tmp_path: os.PathLike[str], monkeypatch: pytest.MonkeyPatch) -> str:
    """A temporary directory of the test's own (TMPDIR), for working folders."""
    monkeypatch.setenv("TMPDIR", os.fspath(tmp_path))
    return os.fspath(tmp_path)
