"""The docstrings read as a reference: every public function has one with
an example, every example holds, and pydoc shows them all."""

from __future__ import annotations

import doctest
import inspect
import os
import pathlib
import pydoc
from typing import Iterator

import pytest

import halvexfs


def _public() -> Iterator[tuple[str, object]]:
    for name in halvexfs.__all__:
        value = getattr(halvexfs, name)
        if inspect.isfunction(value) or inspect.isclass(value):
            yield name, value


def test_every_function_and_class_has_a_docstring_with_an_example() -> None:
    for name, value in _public():
        doc = inspect.getdoc(value) or ""
        if inspect.isclass(value) and issubclass(value, BaseException) and ">>>" not in doc:
            # An OSError subclass is told by its base's example.
            assert issubclass(value, halvexfs.HalvexOSError) and doc, name
            continue
        assert ">>>" in doc or name in ("FileNames", "ExchangeMode"), name
        assert doc, name


def test_the_examples_hold(monkeypatch: pytest.MonkeyPatch, temporary_directory: str) -> None:
    monkeypatch.delenv("XEBReport", raising=False)
    saved = dict(os.environ)
    finder = doctest.DocTestFinder(exclude_empty=True)
    tests = finder.find(halvexfs, "halvexfs", globs={})
    for name, value in _public():
        tests += finder.find(value, name, globs={})
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    examples = 0
    try:
        for test in tests:
            test.globs = {"halvexfs": halvexfs, "os": os, "pathlib": pathlib}
            runner.run(test)
            examples += len(test.examples)
    finally:
        os.environ.clear()
        os.environ.update(saved)
    assert runner.failures == 0
    assert examples > 60


def test_pydoc_shows_every_public_name() -> None:
    text = pydoc.plain(pydoc.render_doc(halvexfs))
    for name in halvexfs.__all__:
        assert name in text, name
    assert "register_dlname(name: 'AnyStr', folder: 'PathOf[AnyStr]') -> 'bool'" in text
