"""Every function of the C header has its counterpart in the module, as
capi.services_match holds the C header to the C++ one."""

from __future__ import annotations

import pathlib
import re

import halvexfs
from halvexfs import _library

C_HEADER = pathlib.Path(__file__).resolve().parents[3] / "include" / "HalvexFileServicesC.h"


def _c_functions() -> set[str]:
    text = C_HEADER.read_text()
    return set(re.findall(r"HFS_API [^;(]*?[ *](hfs_[a-z_0-9]+)\(", text))


def test_every_c_function_has_its_python_counterpart() -> None:
    declared = _c_functions()
    assert len(declared) > 30
    missing = sorted(declared - set(_library.counterparts))
    assert not missing, f"C functions without a Python counterpart: {missing}"
    stale = sorted(set(_library.counterparts) - declared)
    assert not stale, f"the module calls C functions the header does not declare: {stale}"
    for function, counterpart in _library.counterparts.items():
        if counterpart.startswith("_library."):
            # Memory and lists: Python's own bytes and lists stand for them.
            assert hasattr(_library, counterpart.split(".", 1)[1]), function
            continue
        assert counterpart in halvexfs.__all__, (function, counterpart)
        assert callable(getattr(halvexfs, counterpart)), (function, counterpart)


def test_everything_exported_exists() -> None:
    for name in halvexfs.__all__:
        assert hasattr(halvexfs, name), name
