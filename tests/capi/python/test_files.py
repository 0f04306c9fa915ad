"""The file services through Python: status, listing, folder chains and
working folders, with path-like and bytes arguments."""

from __future__ import annotations

import gc
import os
import pathlib
import sys
import threading
import warnings

import pytest

import halvexfs


@pytest.fixture
def folder(tmp_path: pathlib.Path) -> pathlib.Path:
    (tmp_path / "a.prt.1").write_bytes(b"x" * 4095)
    (tmp_path / "a.prt.2").write_bytes(b"")
    (tmp_path / "b.txt").write_bytes(b"")
    (tmp_path / "sub").mkdir()
    return tmp_path


def test_status(folder: pathlib.Path) -> None:
    assert halvexfs.is_file_already_exist(folder, "a.prt.1")
    assert halvexfs.is_file_already_exist(folder / "a.prt.1")
    assert not halvexfs.is_file_already_exist(folder, "sub")
    assert not halvexfs.is_file_read_only(folder, "b.txt")
    assert halvexfs.get_file_size(folder / "a.prt.1") == 3.0
    assert halvexfs.get_file_size(os.fsencode(folder / "a.prt.1")) == 3.0
    assert halvexfs.is_full_file_path_available(folder / "b.txt")
    assert not halvexfs.is_full_file_path_available(folder / "none.txt")
    assert halvexfs.is_path_available(folder / "sub")
    assert not halvexfs.is_path_available(folder / "none")
    assert halvexfs.validate_file_access(folder, "new.txt") == (halvexfs.S_OK, "")
    assert halvexfs.validate_file_access(folder, "b.txt")[0] == halvexfs.E_FAIL
    date = halvexfs.get_file_date_of_creation(folder / "b.txt")
    assert len(date) == len("MM/DD/YY HH:MM") and date[2] == date[5] == "/"


def test_listing(folder: pathlib.Path) -> None:
    assert sorted(halvexfs.get_file_names(folder)) == ["a.prt.1", "a.prt.2", "b.txt", "sub"]
    assert sorted(halvexfs.get_file_names(str(folder), ["prt"])) == ["a.prt.1", "a.prt.2"]
    assert halvexfs.get_file_names(folder, ("TXT",)) == []  # case counts
    assert halvexfs.get_file_names(folder, []) == halvexfs.get_file_names(folder)
    # bytes in, bytes out, as os.listdir
    assert sorted(halvexfs.get_file_names(os.fsencode(folder), [b"txt"])) == [b"b.txt"]
    with pytest.raises(TypeError):
        halvexfs.get_file_names(folder, "prt")  # one string is not a list of them


def test_iterating_a_listing(folder: pathlib.Path) -> None:
    names = halvexfs.iter_file_names(folder)
    assert iter(names) is names
    first = next(names)
    rest = list(names)
    assert sorted([first, *rest]) == ["a.prt.1", "a.prt.2", "b.txt", "sub"]
    assert list(names) == []  # exhausted, and the library's list freed
    with halvexfs.iter_file_names(folder) as early:
        next(early)
    assert list(early) == []  # closed by the with block
    # An unreadable folder fails at the call, not at the first name.
    with pytest.raises(FileNotFoundError):
        halvexfs.iter_file_names(folder / "none")


def test_one_listing_shared_by_threads_yields_each_name_once(tmp_path: pathlib.Path) -> None:
    expected = {f"n{i:05}" for i in range(3000)}
    for name in expected:
        (tmp_path / name).write_bytes(b"")
    names = halvexfs.iter_file_names(tmp_path)
    seen: list[list[str]] = [[] for _ in range(4)]
    threads = [threading.Thread(target=lambda out: out.extend(names), args=(seen[i],))
               for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    everything = [name for part in seen for name in part]
    assert len(everything) == len(expected) and set(everything) == expected


@pytest.mark.skipif(sys.platform == "win32", reason="Windows names are UTF-16, never bytes")
def test_a_name_that_is_not_utf8_comes_back_unchanged(tmp_path: pathlib.Path) -> None:
    raw = b"\xff\xfe-plan.prt"
    (tmp_path / os.fsdecode(raw)).write_bytes(b"")
    (listed,) = halvexfs.get_file_names(str(tmp_path), ["prt"])
    assert os.fsencode(listed) == raw
    assert halvexfs.is_file_already_exist(str(tmp_path), listed)
    assert halvexfs.get_file_names(os.fsencode(tmp_path)) == [raw]


def test_working_folder_made_and_deleted(temporary_directory: str) -> None:
    path, name = halvexfs.create_unique_temporary_folder("work")
    assert name.startswith("work_") and len(name) == 5 + 36
    assert path == os.path.join(temporary_directory, name)
    assert os.stat(path).st_mode & 0o777 == 0o700
    halvexfs.test_folders(pathlib.Path(path, "a", "b"))
    assert os.path.isdir(os.path.join(path, "a", "b"))
    halvexfs.delete_temporary_folder(path)
    assert not os.path.exists(path)
    assert halvexfs.create_temporary_folder(b"plain") == (
        os.fsencode(os.path.join(temporary_directory, "plain")), b"plain")


@pytest.mark.filterwarnings("error::ResourceWarning")  # removed by the block, not by chance
def test_temporary_folder_is_removed_when_the_block_ends(temporary_directory: str) -> None:
    folder = halvexfs.TemporaryFolder("job")
    with folder as path:
        assert os.path.dirname(path) == temporary_directory
        assert os.path.basename(path).startswith("job_")
        pathlib.Path(path, "sub").mkdir()
        pathlib.Path(path, "sub", "plan.txt").write_text("x")
    assert not os.path.exists(path)

    failing = halvexfs.TemporaryFolder("job")
    with pytest.raises(KeyError):
        with failing as path:
            raise KeyError("inside")
    assert not os.path.exists(path)

    with halvexfs.TemporaryFolder(b"job", unique=False) as raw:
        assert raw == os.fsencode(os.path.join(temporary_directory, "job"))
    assert not os.path.exists(raw)


def test_temporary_folder_cleanup(temporary_directory: str) -> None:
    folder = halvexfs.TemporaryFolder("job")
    assert repr(folder) == f"<TemporaryFolder {folder.name!r}>"
    assert folder.name == os.path.join(temporary_directory, folder.folder_name)
    folder.cleanup()
    assert not os.path.exists(folder.name)
    folder.cleanup()  # once only

    gone = halvexfs.TemporaryFolder("job")
    os.rmdir(gone.name)
    gone.cleanup()  # removed already: not an error

    forgotten = halvexfs.TemporaryFolder("job")
    path = forgotten.name
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        del forgotten
        gc.collect()
    assert not os.path.exists(path)
    assert [w.category for w in caught] == [ResourceWarning]


def test_temporary_folder_refusals(temporary_directory: str) -> None:
    with pytest.raises(halvexfs.HalvexValueError):
        halvexfs.TemporaryFolder("../out")
    with halvexfs.TemporaryFolder("once", unique=False):
        with pytest.raises(FileExistsError):
            halvexfs.TemporaryFolder("once", unique=False)
