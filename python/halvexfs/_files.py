"""Files and folders on disk: status, listing, folder chains and working
folders in the temporary directory."""

from __future__ import annotations

import ctypes
import threading
import warnings
import weakref
from typing import AnyStr, Generic, Iterable

from . import _library as lib
from ._errors import (HalvexError, HalvexFileNotFoundError, HalvexOSError, HalvexValueError,
                      check)
from ._library import TEXT, TEXT_OUT, TRUTH_OUT, PathOf, TextList, declare, like

_exists = declare("hfs_is_file_already_exist", *TEXT, *TEXT, *TRUTH_OUT,
                  counterpart="is_file_already_exist")
_exists_at = declare("hfs_is_file_already_exist_at", *TEXT, *TRUTH_OUT,
                     counterpart="is_file_already_exist")
_read_only = declare("hfs_is_file_read_only", *TEXT, *TEXT, *TRUTH_OUT,
                     counterpart="is_file_read_only")
_file_size = declare("hfs_get_file_size", *TEXT, ctypes.POINTER(ctypes.c_double),
                     counterpart="get_file_size")
_created = declare("hfs_get_file_date_of_creation", *TEXT, *TEXT_OUT,
                   counterpart="get_file_date_of_creation")
_full_path_available = declare("hfs_is_full_file_path_available", *TEXT, *TRUTH_OUT,
                               counterpart="is_full_file_path_available")
_path_available = declare("hfs_is_path_available", *TEXT, *TRUTH_OUT,
                          counterpart="is_path_available")
_file_access = declare("hfs_validate_file_access", *TEXT, *TEXT, *TEXT_OUT,
                       counterpart="validate_file_access")
_file_names = declare("hfs_get_file_names", *TEXT, ctypes.c_void_p,
                      ctypes.POINTER(ctypes.c_void_p), counterpart="get_file_names")
_test_folders = declare("hfs_test_folders", *TEXT, counterpart="test_folders")
_temp_folder = declare("hfs_create_temporary_folder", *TEXT, ctypes.c_int, *TEXT_OUT, *TEXT_OUT,
                       counterpart="create_temporary_folder")
_unique_temp_folder = declare("hfs_create_unique_temporary_folder", *TEXT, *TEXT_OUT, *TEXT_OUT,
                              counterpart="create_unique_temporary_folder")
_delete_temp_folder = declare("hfs_delete_temporary_folder", *TEXT,
                              counterpart="delete_temporary_folder")


# ---- Status -------------------------------------------------------------------


def is_file_already_exist(folder: PathOf[AnyStr], file_name: PathOf[AnyStr] | None = None) -> bool:
    """Whether folder joined with file_name (or the full path folder alone)
    names an existing file; a folder is not a file.

    >>> with halvexfs.TemporaryFolder("job") as path:
    ...     open(os.path.join(path, "plan.txt"), "w").close()
    ...     halvexfs.is_file_already_exist(path, "plan.txt"), halvexfs.is_file_already_exist(path)
    (True, False)
    """
    folder_s = lib.fspath("is_file_already_exist", "folder", folder)
    if file_name is None:
        code, exists = lib.call_for_truth(_exists_at, [folder_s])
    else:
        name_s = lib.fspath("is_file_already_exist", "file_name", file_name)
        lib.same_kind(folder_s, name_s)
        code, exists = lib.call_for_truth(_exists, [folder_s, name_s])
    check("is_file_already_exist", code)
    return exists


def is_file_read_only(folder: PathOf[AnyStr], file_name: PathOf[AnyStr]) -> bool:
    """Whether the file exists, may be read and may not be written.

    >>> halvexfs.is_file_read_only("/no/such", "plan.txt")
    False
    """
    folder_s = lib.fspath("is_file_read_only", "folder", folder)
    name_s = lib.fspath("is_file_read_only", "file_name", file_name)
    lib.same_kind(folder_s, name_s)
    code, read_only = lib.call_for_truth(_read_only, [folder_s, name_s])
    check("is_file_read_only", code)
    return read_only


def get_file_size(path: PathOf[AnyStr]) -> float:
    """The file's size in whole KiB, cut and not rounded: a file of 4095
    bytes gives 3.0. HalvexFileNotFoundError (an OSError) when it is missing.

    >>> with halvexfs.TemporaryFolder("job") as folder:
    ...     with open(os.path.join(folder, "a"), "wb") as f:
    ...         _ = f.write(b"x" * 4095)
    ...     halvexfs.get_file_size(os.path.join(folder, "a"))
    3.0
    """
    path_s = lib.fspath("get_file_size", "path", path)
    size = ctypes.c_double()
    check("get_file_size", _file_size(*lib.inputs(path_s), ctypes.byref(size)), filename=path,
          texts={"path": path_s})
    return size.value


def get_file_date_of_creation(path: PathOf[AnyStr]) -> str:
    """The file's creation date in local time, "MM/DD/YY HH:MM".

    >>> with halvexfs.TemporaryFolder("job") as folder:
    ...     date = halvexfs.get_file_date_of_creation(folder)
    >>> import re; bool(re.fullmatch(r"\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d", date))
    True
    """
    path_s = lib.fspath("get_file_date_of_creation", "path", path)
    code, (date,) = lib.call_with_texts(_created, [path_s], 1)
    check("get_file_date_of_creation", code, filename=path, texts={"path": path_s})
    return lib.decode(date)


def is_full_file_path_available(full_path: PathOf[AnyStr]) -> bool:
    """Whether full_path names an existing file; HalvexValueError when it
    lacks a folder or a file-name part.

    >>> halvexfs.is_full_file_path_available("/no/such/plan.txt")
    False
    >>> halvexfs.is_full_file_path_available("plan.txt")
    Traceback (most recent call last):
    halvexfs.HalvexValueError: is_full_file_path_available: 'plan.txt' lacks a folder or a file name (0x80004005)
    """
    path_s = lib.fspath("is_full_file_path_available", "full_path", full_path)
    code, exists = lib.call_for_truth(_full_path_available, [path_s])
    check("is_full_file_path_available", code, failed_argument=True,
          failed=f"{path_s!r} lacks a folder or a file name")
    return exists


def is_path_available(path: PathOf[AnyStr]) -> bool:
    """Whether path (a file or folder of more than one character) may be
    read; False, not an error, when it cannot.

    >>> halvexfs.is_path_available("/"), halvexfs.is_path_available("/no/such")
    (False, False)
    """
    path_s = lib.fspath("is_path_available", "path", path)
    # The access query's failure is the answer "no".
    return lib.call_for_truth(_path_available, [path_s])[1]


def validate_file_access(folder: PathOf[AnyStr], file_name: PathOf[AnyStr]) -> tuple[int, str]:
    """(code, message): whether a new file file_name may be written in
    folder. S_OK when no such file exists, E_FAIL when one does; a read-only
    one comes with the catalogue's message. The code is the answer here,
    never raised.

    >>> with halvexfs.TemporaryFolder("job") as path:
    ...     halvexfs.validate_file_access(path, "new.txt")
    (0, '')
    """
    folder_s = lib.fspath("validate_file_access", "folder", folder)
    name_s = lib.fspath("validate_file_access", "file_name", file_name)
    lib.same_kind(folder_s, name_s)
    code, (message,) = lib.call_with_texts(_file_access, [folder_s, name_s], 1)
    return code, lib.decode(message)


# ---- Listing ------------------------------------------------------------------


class FileNames(Generic[AnyStr]):
    """The names of a listing, one at a time, as iter_file_names gives them.

    The listing is read whole when iter_file_names is called (which raises
    for a folder that cannot be read, as os.scandir does); each name is made
    a str or bytes only when it is reached. The library's list is freed at
    the end, by close() or by leaving a with block. One iterator may be
    shared by threads: each name comes out once."""

    def __init__(self, sample: AnyStr, names: TextList) -> None:
        self._sample: AnyStr = sample
        self._names: TextList | None = names
        self._count = len(names)
        self._next = 0
        self._lock = threading.Lock()

    def __iter__(self) -> FileNames[AnyStr]:
        return self

    def __next__(self) -> AnyStr:
        with self._lock:
            names = self._names
            if names is None or self._next >= self._count:
                self._close_locked()
                raise StopIteration
            data = names.item(self._next)
            self._next += 1
        return like(self._sample, data)

    def _close_locked(self) -> None:
        if self._names is not None:
            self._names.free()
            self._names = None

    def close(self) -> None:
        """Frees the listing; the iterator then yields nothing more."""
        with self._lock:
            self._close_locked()

    def __enter__(self) -> FileNames[AnyStr]:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        self._close_locked()


def _extension_list(service: str, extensions: Iterable[str | bytes] | None) -> TextList | None:
    if extensions is None:
        return None
    if isinstance(extensions, (str, bytes)):
        raise TypeError(f"{service}: extensions should be a list of extensions, "
                        f"not {type(extensions).__name__}")
    return TextList.of(lib.any_text(service, "extensions", e) for e in extensions)


def _listing(service: str, folder: PathOf[AnyStr],
             extensions: Iterable[str | bytes] | None) -> FileNames[AnyStr]:
    folder_s = lib.fspath(service, "folder", folder)
    wanted = _extension_list(service, extensions)
    handle = ctypes.c_void_p()
    try:
        code: int = _file_names(*lib.inputs(folder_s), wanted.handle if wanted else None,
                                ctypes.byref(handle))
    finally:
        if wanted is not None:
            wanted.free()
    names = TextList(handle.value) if handle.value else TextList()
    try:
        check(service, code, filename=folder, texts={"folder": folder_s})
    except BaseException:
        names.free()
        raise
    return FileNames(folder_s, names)


def iter_file_names(folder: PathOf[AnyStr],
                    extensions: Iterable[str | bytes] | None = None) -> FileNames[AnyStr]:
    """The names in folder, without '.' and '..', in the order the system
    gives them, as an iterator; bytes when folder is bytes, as os.listdir.
    With extensions, only the names whose extension, version suffix looked
    through, is one of them, case counting. Raises HalvexFileNotFoundError
    (an OSError with filename) for a missing folder, HalvexNotADirectoryError
    for a file, and so on.

    >>> with halvexfs.TemporaryFolder("job") as path:
    ...     for name in ("a.prt.1", "a.prt.2", "b.txt"):
    ...         open(os.path.join(path, name), "w").close()
    ...     with halvexfs.iter_file_names(path, ["prt"]) as names:
    ...         sorted(names)
    ['a.prt.1', 'a.prt.2']
    """
    return _listing("iter_file_names", folder, extensions)


def get_file_names(folder: PathOf[AnyStr],
                   extensions: Iterable[str | bytes] | None = None) -> list[AnyStr]:
    """iter_file_names as a list: [] when nothing matches.

    >>> halvexfs.get_file_names("/no/such/folder")
    Traceback (most recent call last):
    halvexfs.HalvexFileNotFoundError: [Errno 2] No such file or directory: '/no/such/folder' (get_file_names: 0x80070002)
    """
    with _listing("get_file_names", folder, extensions) as names:
        return list(names)


# ---- Folders ----------------------------------------------------------------------


def test_folders(folder: PathOf[AnyStr]) -> None:
    """Makes folder and every missing folder on its way, as os.makedirs with
    exist_ok=True. HalvexOSError (errno None) when one cannot be made.

    >>> with halvexfs.TemporaryFolder("job") as path:
    ...     halvexfs.test_folders(os.path.join(path, "a", "b"))
    ...     os.path.isdir(os.path.join(path, "a", "b"))
    True
    """
    folder_s = lib.fspath("test_folders", "folder", folder)
    code: int = _test_folders(*lib.inputs(folder_s))
    if code < 0 and (code & 0xFFFF0000) != 0x80070000:
        if ("\0" if isinstance(folder_s, str) else b"\0") in folder_s:
            raise HalvexValueError("test_folders", code, "folder holds a NUL character")
        # The chain walk tells only that it failed, not why.
        raise HalvexOSError("test_folders", code, None, "a folder of the chain cannot be made",
                            folder)
    check("test_folders", code, filename=folder, texts={"folder": folder_s})


def _temporary(service: str, name: AnyStr, unique: bool) -> tuple[AnyStr, AnyStr]:
    value = lib.text(service, "name", name)
    if unique:
        code, (path, made) = lib.call_with_texts(_unique_temp_folder, [value], 2)
    else:
        code, (path, made) = lib.call_with_texts(_temp_folder, [value], 2, extra=[0])
    check(service, code, filename=like(value, made) if made else name, texts={"name": value},
          invalid=f"{value!r} is empty or leads out of the temporary directory",
          failed="the system names no temporary directory")
    return like(value, path), like(value, made)


def create_temporary_folder(name: AnyStr, unique: bool = False) -> tuple[AnyStr, AnyStr]:
    """(full path, folder name) of a new folder name in the temporary
    directory, private to the user (mode 0700); with unique, name gets "_"
    and a new identifier. HalvexFileExistsError when it exists already,
    HalvexValueError for a name that is empty or leads out of the temporary
    directory. Delete it with delete_temporary_folder, or use
    TemporaryFolder.

    >>> path, name = halvexfs.create_temporary_folder("job", unique=True)
    >>> name.startswith("job_"), os.path.basename(path) == name
    (True, True)
    >>> halvexfs.delete_temporary_folder(path)
    """
    return _temporary("create_temporary_folder", name, unique)


def create_unique_temporary_folder(name: AnyStr) -> tuple[AnyStr, AnyStr]:
    """create_temporary_folder(name, unique=True).

    >>> path, name = halvexfs.create_unique_temporary_folder("work")
    >>> len(name) == len("work_") + 36
    True
    >>> halvexfs.delete_temporary_folder(path)
    """
    return _temporary("create_unique_temporary_folder", name, True)


def delete_temporary_folder(path: PathOf[AnyStr]) -> None:
    """Removes path with all its content, never following a link.
    HalvexValueError unless path lies strictly inside the temporary
    directory; an OSError when the removal fails.

    >>> path, _ = halvexfs.create_temporary_folder("job", unique=True)
    >>> halvexfs.delete_temporary_folder(path)
    >>> os.path.exists(path)
    False
    """
    path_s = lib.fspath("delete_temporary_folder", "path", path)
    code: int = _delete_temp_folder(*lib.inputs(path_s))
    refusal = ("path is empty" if len(path_s) == 0 else
               f"{path_s!r} does not lie strictly inside the temporary directory")
    check("delete_temporary_folder", code, filename=path, texts={"path": path_s},
          failed=refusal, failed_argument=True)


def _remove(path: AnyStr, ignore_errors: bool) -> None:
    try:
        delete_temporary_folder(path)
    except HalvexFileNotFoundError:
        pass  # removed already, as tempfile.TemporaryDirectory allows
    except HalvexError:
        if not ignore_errors:
            raise


class TemporaryFolder(Generic[AnyStr]):
    """A working folder in the temporary directory, made at once and removed
    with its content when the with block ends (also by an exception), when
    cleanup() is called, or at the latest when the object goes away (with a
    ResourceWarning), as tempfile.TemporaryDirectory does. name is its full
    path, folder_name its own name: name, "_" and a new identifier unless
    unique is false. bytes in, bytes out.

    >>> with halvexfs.TemporaryFolder("job") as path:
    ...     open(os.path.join(path, "plan.txt"), "w").close()
    ...     os.listdir(path)
    ['plan.txt']
    >>> os.path.exists(path)
    False
    """

    name: AnyStr
    folder_name: AnyStr

    def __init__(self, name: AnyStr, unique: bool = True,
                 ignore_cleanup_errors: bool = False) -> None:
        self.name, self.folder_name = _temporary("TemporaryFolder", name, unique)
        self._ignore_cleanup_errors = ignore_cleanup_errors
        self._finalizer = weakref.finalize(
            self, self._cleanup, self.name, ignore_cleanup_errors,
            f"Implicitly cleaning up {self!r}")

    @classmethod
    def _cleanup(cls, name: AnyStr, ignore_errors: bool, warning: str) -> None:
        _remove(name, ignore_errors)
        warnings.warn(warning, ResourceWarning, stacklevel=2)

    def __repr__(self) -> str:
        return f"<{type(self).__name__} {self.name!r}>"

    def __enter__(self) -> AnyStr:
        return self.name

    def __exit__(self, *exc: object) -> None:
        self.cleanup()

    def cleanup(self) -> None:
        """Removes the folder with its content, once; later calls do nothing."""
        if self._finalizer.detach() is not None:
            _remove(self.name, self._ignore_cleanup_errors)
