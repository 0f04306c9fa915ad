"""Finding and loading the library, and carrying texts and lists across the
C interface (include/HalvexFileServicesC.h)."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from pathlib import Path
from typing import Any, AnyStr, Callable, Iterable, Iterator, Sequence, Union

if sys.platform == "win32":
    _NAMES = ("HalvexFileServices.dll",)
    _PLATFORM = "XEBPlatform.dll"
else:
    _NAMES = ("libHalvexFileServices.so.0", "libHalvexFileServices.so")
    _PLATFORM = "libXEBPlatform.so.0"

_HERE = Path(__file__).resolve().parent


def _in_folder(folder: Path) -> Path | None:
    for name in _NAMES:
        if (folder / name).is_file():
            return folder / name
    return None


def _in_prefix(prefix: Path) -> Path | None:
    folders = [prefix / "bin"] if sys.platform == "win32" else []
    folders += sorted(prefix.glob("lib*")) + sorted(prefix.glob("lib/*-*"))
    for folder in folders:
        found = _in_folder(folder)
        if found is not None:
            return found
    return None


def find_library() -> Path:
    """The library file, found as the package's docstring says."""
    named = os.environ.get("HALVEXFS_LIBRARY")
    if named:
        return Path(named)
    prefix = os.environ.get("HALVEXFS_PREFIX")
    if prefix:
        found = _in_prefix(Path(prefix))
        if found is None:
            raise OSError(f"HALVEXFS_PREFIX={prefix} holds no {_NAMES[0]}")
        return found
    # A wheel puts the libraries beside the module.
    beside = _in_folder(_HERE)
    if beside is not None:
        return beside
    # cmake --install puts the module in <prefix>/share/halvex/python/halvexfs.
    if _HERE.parent.parent.name == "halvex" and _HERE.parents[2].name == "share":
        installed = _in_prefix(_HERE.parents[3])
        if installed is not None:
            return installed
    system = ctypes.util.find_library("HalvexFileServices")
    if system is None:
        raise OSError("HalvexFileServices not found: set HALVEXFS_LIBRARY or HALVEXFS_PREFIX")
    return Path(system)


def _load(path: Path) -> ctypes.CDLL:
    # The platform library beside it is loaded first, so the library need
    # not be on the loader's search path.
    beside = path.parent / _PLATFORM
    if sys.platform == "win32":
        os.add_dll_directory(str(path.parent))
    elif beside.is_file():
        ctypes.CDLL(str(beside), mode=ctypes.RTLD_GLOBAL)
    return ctypes.CDLL(str(path))


library_path = find_library()
_lib = _load(library_path)

# Every C function this module calls, with the name of what stands for it
# here: the public function, or the private helper for the memory and list
# functions that Python's own types replace.
counterparts: dict[str, str] = {}

size_t = ctypes.c_size_t
TEXT = (ctypes.c_char_p, size_t)
TEXT_OUT = (ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(size_t))
TRUTH_OUT = (ctypes.POINTER(ctypes.c_int),)


def declare(name: str, *arguments: Any, result: Any = ctypes.c_int32,
            counterpart: str) -> Callable[..., Any]:
    """The C function name, with its argument and result types set."""
    function = getattr(_lib, name)
    function.argtypes = [a for group in arguments
                         for a in (group if isinstance(group, tuple) else (group,))]
    function.restype = result
    counterparts[name] = counterpart
    return function  # type: ignore[no-any-return]


_free = declare("hfs_free", ctypes.c_void_p, result=None, counterpart="_library.TextOut")
_version = declare("hfs_version", result=ctypes.c_char_p, counterpart="version")
_list_create = declare("hfs_list_create", ctypes.POINTER(ctypes.c_void_p),
                       counterpart="_library.TextList")
_list_append = declare("hfs_list_append", ctypes.c_void_p, *TEXT,
                       counterpart="_library.TextList")
_list_count = declare("hfs_list_count", ctypes.c_void_p, counterpart="_library.TextList")
_list_get = declare("hfs_list_get", ctypes.c_void_p, ctypes.c_int32,
                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(size_t),
                    counterpart="_library.TextList")
_list_free = declare("hfs_list_free", ctypes.c_void_p, result=None,
                     counterpart="_library.TextList")


def version() -> str:
    """The library's version, "MAJOR.MINOR.PATCH".

    >>> major, minor, patch = map(int, halvexfs.version().split("."))
    """
    text: bytes = _version()
    return text.decode("ascii")


# ---- Texts ------------------------------------------------------------------

#: A path argument: str, bytes or os.PathLike, as os takes them.
PathOf = Union[AnyStr, "os.PathLike[AnyStr]"]

# The library speaks UTF-8. Bytes of a file name that are not UTF-8 travel
# as lone surrogates, os.fsdecode's way (Linux); Windows names are UTF-16,
# whose unpaired surrogates the library's narrow form carries as they are.
_ERRORS = "surrogatepass" if sys.platform == "win32" else "surrogateescape"


def fspath(service: str, argument: str, value: PathOf[AnyStr]) -> AnyStr:
    """value as str or bytes; TypeError, as os gives it, for anything else."""
    try:
        return os.fspath(value)
    except TypeError:
        raise TypeError(f"{service}: {argument} should be str, bytes or os.PathLike, "
                        f"not {type(value).__name__}") from None


def text(service: str, argument: str, value: AnyStr) -> AnyStr:
    """value itself when it is str or bytes; TypeError for anything else."""
    any_text(service, argument, value)
    return value


def any_text(service: str, argument: str, value: object) -> str | bytes:
    """text, for an argument whose kind does not shape the answer."""
    if not isinstance(value, (str, bytes)):
        raise TypeError(f"{service}: {argument} should be str or bytes, "
                        f"not {type(value).__name__}")
    return value


def same_kind(*values: str | bytes) -> None:
    """TypeError when str and bytes are mixed, as os.path.join says it."""
    if len({isinstance(v, bytes) for v in values}) > 1:
        raise TypeError("Can't mix strings and bytes in path components")


def encode(value: str | bytes) -> bytes:
    return value if isinstance(value, bytes) else value.encode("utf-8", _ERRORS)


def decode(data: bytes) -> str:
    return data.decode("utf-8", _ERRORS)


def like(sample: AnyStr, data: bytes) -> AnyStr:
    """data as the kind of sample: bytes for bytes, str for str."""
    if isinstance(sample, bytes):
        return data
    return decode(data)


def inputs(*texts: str | bytes) -> list[Any]:
    """The (pointer, length) pairs of texts, as the C functions take them."""
    out: list[Any] = []
    for value in texts:
        data = encode(value)
        out += [data, len(data)]
    return out


class TextOut:
    """One text output of a call: a pointer and a length, freed once read."""

    def __init__(self) -> None:
        self.pointer = ctypes.c_void_p()
        self.size = size_t()

    def refs(self) -> list[Any]:
        return [ctypes.byref(self.pointer), ctypes.byref(self.size)]

    def take(self) -> bytes:
        if not self.pointer.value:
            return b""
        try:
            return ctypes.string_at(self.pointer.value, self.size.value)
        finally:
            _free(self.pointer)


def call_with_texts(function: Callable[..., Any], texts: Sequence[str | bytes], count: int,
                    extra: Sequence[Any] = ()) -> tuple[int, list[bytes]]:
    """Calls function with texts, then extra, then count text outputs: its
    result and the outputs' bytes (each freed)."""
    outs = [TextOut() for _ in range(count)]
    code: int = function(*inputs(*texts), *extra, *[r for o in outs for r in o.refs()])
    return code, [o.take() for o in outs]


def call_for_truth(function: Callable[..., Any], texts: Sequence[str | bytes],
                   extra: Sequence[Any] = ()) -> tuple[int, bool]:
    """Calls function with texts, then extra, then one truth output."""
    truth = ctypes.c_int()
    code: int = function(*inputs(*texts), *extra, ctypes.byref(truth))
    return code, truth.value == 1


class TextList:
    """An hfs_list: made here or handed out by the library, freed once."""

    def __init__(self, handle: int | None = None) -> None:
        self.handle = ctypes.c_void_p(handle)
        if handle is None and _list_create(ctypes.byref(self.handle)) < 0:
            raise MemoryError("hfs_list_create")

    @classmethod
    def of(cls, texts: Iterable[str | bytes]) -> TextList:
        made = cls()
        try:
            for item in texts:
                if _list_append(made.handle, *inputs(item)) < 0:
                    raise MemoryError("hfs_list_append")
        except BaseException:
            made.free()
            raise
        return made

    def __len__(self) -> int:
        count: int = _list_count(self.handle)
        return count

    def item(self, index: int) -> bytes:
        pointer, size = ctypes.c_void_p(), size_t()
        if _list_get(self.handle, index, ctypes.byref(pointer), ctypes.byref(size)) < 0:
            raise IndexError(index)
        return ctypes.string_at(pointer.value, size.value) if pointer.value else b""

    def items(self) -> Iterator[bytes]:
        return (self.item(index) for index in range(len(self)))

    def free(self) -> None:
        handle, self.handle = self.handle, ctypes.c_void_p()
        _list_free(handle)

    def __enter__(self) -> TextList:
        return self

    def __exit__(self, *exc: object) -> None:
        self.free()
