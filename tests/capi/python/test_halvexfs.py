"""The Python module over the C interface: answers, texts both ways, lists,
errors as exceptions, and how the library is found."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import halvexfs


@pytest.mark.parametrize("path, with_version, extension, generic", [
    ("model.prt.3", False, "prt", "prt.*"),
    ("model.prt.3", True, "prt.3", "prt.*"),
    ("/d/notes.txt", True, "txt", "txt"),
    ("README", True, "", ""),
    ("/d/\u00e9t\u00e9.pr\u00e9.12", True, "pr\u00e9.12", "pr\u00e9.*"),
])
def test_extensions(path, with_version, extension, generic):
    assert halvexfs.get_file_extension(path, with_version) == extension
    assert halvexfs.get_file_generic_extension(path) == generic


def test_names_and_paths():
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


def test_listing_and_files(tmp_path):
    (tmp_path / "a.prt.1").write_bytes(b"x" * 4095)
    (tmp_path / "b.txt").write_bytes(b"")
    (tmp_path / "sub").mkdir()
    folder = str(tmp_path)
    assert sorted(halvexfs.get_file_names(folder)) == ["a.prt.1", "b.txt", "sub"]
    assert halvexfs.get_file_names(folder, ["prt"]) == ["a.prt.1"]
    assert halvexfs.get_file_names(folder, ["zip"]) == []
    assert halvexfs.is_file_already_exist(folder, "a.prt.1")
    assert halvexfs.is_file_already_exist(str(tmp_path / "a.prt.1"))
    assert not halvexfs.is_file_already_exist(folder, "sub")
    assert halvexfs.get_file_size(str(tmp_path / "a.prt.1")) == 3.0
    assert halvexfs.validate_file_access(folder, "new.txt") == (halvexfs.S_OK, "")
    assert halvexfs.validate_file_access(folder, "b.txt")[0] == halvexfs.E_FAIL
    with pytest.raises(halvexfs.HalvexError) as failure:
        halvexfs.get_file_names(str(tmp_path / "missing"))
    assert failure.value.code < 0
    with pytest.raises(halvexfs.HalvexError):
        halvexfs.get_file_size(str(tmp_path / "missing"))


@pytest.mark.skipif(sys.platform == "win32", reason="Windows names are UTF-16, never bytes")
def test_a_name_that_is_not_utf8_comes_back_unchanged(tmp_path):
    raw = b"\xff\xfe-plan.prt"
    (tmp_path / os.fsdecode(raw)).write_bytes(b"")
    (listed,) = halvexfs.get_file_names(str(tmp_path), ["prt"])
    assert os.fsencode(listed) == raw
    assert halvexfs.is_file_already_exist(str(tmp_path), listed)


def test_working_folder_made_and_deleted(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    path, name = halvexfs.create_unique_temporary_folder("work")
    assert name.startswith("work_") and len(name) == 5 + 36
    assert path == os.path.join(str(tmp_path), name)
    halvexfs.test_folders(os.path.join(path, "a", "b"))
    assert halvexfs.is_path_available(os.path.join(path, "a", "b"))
    halvexfs.delete_temporary_folder(path)
    assert not halvexfs.is_path_available(path)
    with pytest.raises(halvexfs.HalvexError) as refused:
        halvexfs.delete_temporary_folder(str(tmp_path.parent))
    assert refused.value.code == halvexfs.E_FAIL
    assert tmp_path.exists()


def _import_in_child(env):
    env = {k: v for k, v in env.items() if v is not None}
    return subprocess.run(
        [sys.executable, "-c", "import halvexfs; print(halvexfs.library_path); "
         "print(halvexfs.get_file_extension('a.prt.2', True))"],
        env=env, capture_output=True, text=True, timeout=60)


def test_library_found_through_an_install_prefix(tmp_path):
    built = Path(halvexfs.library_path).resolve()
    lib = tmp_path / "prefix" / "lib"
    lib.mkdir(parents=True)
    for entry in built.parent.iterdir():
        if entry.name.startswith(("libHalvexFileServices.so", "libXEBPlatform.so")):
            shutil.copy(entry.resolve(), lib / entry.name)
    env = dict(os.environ, HALVEXFS_LIBRARY=None, HALVEXFS_PREFIX=str(tmp_path / "prefix"))
    child = _import_in_child(env)
    assert child.returncode == 0, child.stderr
    found, extension = child.stdout.splitlines()
    assert Path(found).parent == lib
    assert extension == "prt.2"

    env["HALVEXFS_PREFIX"] = str(tmp_path / "nothing-here")
    child = _import_in_child(env)
    assert child.returncode != 0
    assert "holds no" in child.stderr
