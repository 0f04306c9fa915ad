"""Halvex File Services from Python, over the library's C interface.

Standard library only (ctypes); nothing to build. The library is found, in
this order:

1. HALVEXFS_LIBRARY: the library file itself
   (.../libHalvexFileServices.so.0, ...\\HalvexFileServices.dll);
2. HALVEXFS_PREFIX: an install prefix, searched in lib*/ and bin/;
3. the prefix this module is installed in
   (<prefix>/share/halvex/python/halvexfs);
4. the system's library search (ctypes.util.find_library).

Texts are str in and out. File names travel as the operating system's
bytes: a name that is not valid UTF-8 comes back with each such byte as a
lone surrogate (os.fsdecode's way) and names the same file when given back.
bytes are accepted wherever a str is.

A failure raises HalvexError with the service's result code; functions whose
answer is a code of its own (check_file_path_length, validate_format,
validate_file_access) return it instead, as their docstrings say.
"""

import ctypes
import ctypes.util
import os
import sys
from pathlib import Path

__all__ = [
    "HalvexError", "S_OK", "S_FALSE", "E_FAIL", "E_INVALIDARG", "version",
    "split_folder_and_file_name", "create_full_path", "check_special_char",
    "remove_special_char", "check_file_path_length", "validate_format",
    "format_corresponding_with_file_extension", "get_file_extension",
    "get_file_generic_extension", "get_file_name", "is_file_already_exist",
    "is_file_read_only", "get_file_size", "get_file_date_of_creation",
    "is_full_file_path_available", "is_path_available", "validate_file_access",
    "get_file_names", "test_folders", "create_temporary_folder",
    "create_unique_temporary_folder", "delete_temporary_folder",
]

S_OK = 0
S_FALSE = 1
E_FAIL = 0x80004005 - (1 << 32)
E_INVALIDARG = 0x80070057 - (1 << 32)


class HalvexError(OSError):
    """A service failed; .code is its result code (negative)."""

    def __init__(self, service, code):
        super().__init__(f"{service} failed: 0x{code & 0xFFFFFFFF:08X}")
        self.service = service
        self.code = code


# ---- Finding and loading the library -----------------------------------

if sys.platform == "win32":
    _NAMES = ("HalvexFileServices.dll",)
    _PLATFORM = "XEBPlatform.dll"
else:
    _NAMES = ("libHalvexFileServices.so.0", "libHalvexFileServices.so")
    _PLATFORM = "libXEBPlatform.so.0"


def _in_prefix(prefix):
    prefix = Path(prefix)
    folders = [prefix / "bin"] if sys.platform == "win32" else []
    folders += sorted(prefix.glob("lib*")) + sorted(prefix.glob("lib/*-*"))
    for folder in folders:
        for name in _NAMES:
            if (folder / name).is_file():
                return folder / name
    return None


def _find_library():
    named = os.environ.get("HALVEXFS_LIBRARY")
    if named:
        return Path(named)
    prefix = os.environ.get("HALVEXFS_PREFIX")
    if prefix:
        found = _in_prefix(prefix)
        if found is None:
            raise OSError(f"HALVEXFS_PREFIX={prefix} holds no {_NAMES[0]}")
        return found
    here = Path(__file__).resolve()
    if here.parent.parent.parent.name == "halvex" and here.parents[3].name == "share":
        installed = _in_prefix(here.parents[4])
        if installed is not None:
            return installed
    system = ctypes.util.find_library("HalvexFileServices")
    if system is None:
        raise OSError("HalvexFileServices not found: set HALVEXFS_LIBRARY or HALVEXFS_PREFIX")
    return Path(system)


def _load(path):
    # The platform library beside it is loaded first, so the library need
    # not be on the loader's search path.
    beside = path.parent / _PLATFORM
    if sys.platform == "win32":
        os.add_dll_directory(str(path.parent))
    elif beside.is_file():
        ctypes.CDLL(str(beside), mode=ctypes.RTLD_GLOBAL)
    return ctypes.CDLL(str(path))


library_path = _find_library()
_lib = _load(library_path)

_c_char_pp = ctypes.POINTER(ctypes.c_char_p)
_size = ctypes.c_size_t
_text = (ctypes.c_char_p, _size)
_out = (ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(_size))
_int_out = (ctypes.POINTER(ctypes.c_int),)


def _declare(name, *arguments, result=ctypes.c_int32):
    function = getattr(_lib, name)
    function.argtypes = [a for group in arguments for a in
                         (group if isinstance(group, tuple) else (group,))]
    function.restype = result
    return function


_free = _declare("hfs_free", ctypes.c_void_p, result=None)
_version = _declare("hfs_version", result=ctypes.c_char_p)
_list_create = _declare("hfs_list_create", ctypes.POINTER(ctypes.c_void_p))
_list_append = _declare("hfs_list_append", ctypes.c_void_p, *_text)
_list_count = _declare("hfs_list_count", ctypes.c_void_p)
_list_get = _declare("hfs_list_get", ctypes.c_void_p, ctypes.c_int32,
                     ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(_size))
_list_free = _declare("hfs_list_free", ctypes.c_void_p, result=None)


def _encode(text):
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    return os.fsencode(text) if sys.platform != "win32" else text.encode("utf-8", "surrogatepass")


def _decode(data):
    if sys.platform != "win32":
        return os.fsdecode(data)
    return data.decode("utf-8", "surrogatepass")


def _args(*texts):
    out = []
    for text in texts:
        data = _encode(text)
        out += [data, len(data)]
    return out


class _Text:
    """One text output of a call: a pointer and a length, freed once read."""

    def __init__(self):
        self.pointer = ctypes.c_void_p()
        self.size = _size()

    def refs(self):
        return [ctypes.byref(self.pointer), ctypes.byref(self.size)]

    def take(self):
        if not self.pointer.value:
            return None
        try:
            return _decode(ctypes.string_at(self.pointer.value, self.size.value))
        finally:
            _free(self.pointer)


def _check(service, code):
    if code < 0:
        raise HalvexError(service, code)
    return code


def _texts_call(function, inputs, count, extra=()):
    outs = [_Text() for _ in range(count)]
    refs = [r for o in outs for r in o.refs()]
    code = function(*_args(*inputs), *extra, *refs)
    texts = [o.take() for o in outs]
    return code, texts


def _truth_call(service, function, inputs):
    truth = ctypes.c_int()
    _check(service, function(*_args(*inputs), ctypes.byref(truth)))
    return truth.value == 1


def version():
    """The library's version, "MAJOR.MINOR.PATCH"."""
    return _version().decode("ascii")


# ---- Paths as text ------------------------------------------------------

_split = _declare("hfs_split_folder_and_file_name", *_text, *_out, *_out)
_join = _declare("hfs_create_full_path", *_text, *_text, *_out)


def split_folder_and_file_name(path):
    """'/srv/data/plan.txt' => ('/srv/data', 'plan.txt')"""
    code, texts = _texts_call(_split, [path], 2)
    _check("split_folder_and_file_name", code)
    return tuple(texts)


def create_full_path(folder, file_name):
    """('/srv/data', 'plan.txt') => '/srv/data/plan.txt' (native separator)"""
    code, (joined,) = _texts_call(_join, [folder, file_name], 1)
    _check("create_full_path", code)
    return joined


# ---- Names and extensions ---------------------------------------------------

_check_special = _declare("hfs_check_special_char", *_text)
_remove_special = _declare("hfs_remove_special_char", *_text, *_out)
_path_length = _declare("hfs_check_file_path_length", *_text, *_text, *_text, *_out)
_validate_format = _declare("hfs_validate_format", *_text, *_text, *_out, *_out)
_format_matches = _declare("hfs_format_corresponding_with_file_extension", *_text, *_text,
                           *_int_out)
_extension = _declare("hfs_get_file_extension", *_text, ctypes.c_int, *_out)
_generic = _declare("hfs_get_file_generic_extension", *_text, *_out)
_file_name = _declare("hfs_get_file_name", *_text, ctypes.c_int, *_out)


def check_special_char(brief_name):
    """True when brief_name holds none of \\ / : * ? " | < > , ! ; @."""
    return _check_special(*_args(brief_name)) == S_OK


def remove_special_char(brief_name):
    """' a:b ' => 'ab': without those characters and the outer spaces."""
    code, (cleaned,) = _texts_call(_remove_special, [brief_name], 1)
    _check("remove_special_char", code)
    return cleaned


def check_file_path_length(folder, file_name, extension):
    """(code, shortened): S_OK and '' when folder\\name.ext keeps to 259
    characters, S_FALSE and the cut name, E_FAIL when nothing fits."""
    code, (shortened,) = _texts_call(_path_length, [folder, file_name, extension], 1)
    return code, shortened


def validate_format(brief_name, extension):
    """(code, completed name, message key): ('part', '.prt') => (S_OK, 'part.prt', '')."""
    code, (completed, key) = _texts_call(_validate_format, [brief_name, extension], 2)
    return code, completed, key


def format_corresponding_with_file_extension(format_text, path):
    """('Text (*.txt)', 'notes.TXT') => True"""
    return _truth_call("format", _format_matches, [format_text, path])


def get_file_extension(path, with_version=False):
    """'model.prt.3' => 'prt'; with_version=True => 'prt.3'"""
    code, (extension,) = _texts_call(_extension, [path], 1,
                                     extra=[1 if with_version else 0])
    _check("get_file_extension", code)
    return extension


def get_file_generic_extension(path):
    """'model.prt.3' => 'prt.*'"""
    code, (extension,) = _texts_call(_generic, [path], 1)
    _check("get_file_generic_extension", code)
    return extension


def get_file_name(path, with_extension=True):
    """'/d/my.model.txt' => 'my.model.txt'; with_extension=False => 'my'"""
    code, (name,) = _texts_call(_file_name, [path], 1,
                                extra=[1 if with_extension else 0])
    _check("get_file_name", code)
    return name


# ---- Files and folders on disk ----------------------------------------------

_exists = _declare("hfs_is_file_already_exist", *_text, *_text, *_int_out)
_exists_at = _declare("hfs_is_file_already_exist_at", *_text, *_int_out)
_read_only = _declare("hfs_is_file_read_only", *_text, *_text, *_int_out)
_file_size = _declare("hfs_get_file_size", *_text, ctypes.POINTER(ctypes.c_double))
_created = _declare("hfs_get_file_date_of_creation", *_text, *_out)
_full_path_available = _declare("hfs_is_full_file_path_available", *_text, *_int_out)
_path_available = _declare("hfs_is_path_available", *_text, *_int_out)
_file_access = _declare("hfs_validate_file_access", *_text, *_text, *_out)
_file_names = _declare("hfs_get_file_names", *_text, ctypes.c_void_p,
                       ctypes.POINTER(ctypes.c_void_p))
_test_folders = _declare("hfs_test_folders", *_text)
_temp_folder = _declare("hfs_create_temporary_folder", *_text, ctypes.c_int, *_out, *_out)
_unique_temp_folder = _declare("hfs_create_unique_temporary_folder", *_text, *_out, *_out)
_delete_temp_folder = _declare("hfs_delete_temporary_folder", *_text)


def is_file_already_exist(folder, file_name=None):
    """Whether folder/file_name (or the full path folder alone) is a file."""
    if file_name is None:
        return _truth_call("exists", _exists_at, [folder])
    return _truth_call("exists", _exists, [folder, file_name])


def is_file_read_only(folder, file_name):
    """Whether the file exists, may be read and may not be written."""
    return _truth_call("read_only", _read_only, [folder, file_name])


def get_file_size(path):
    """The size in whole KiB: a file of 4095 bytes => 3.0."""
    size = ctypes.c_double()
    _check("get_file_size", _file_size(*_args(path), ctypes.byref(size)))
    return size.value


def get_file_date_of_creation(path):
    """The creation date in local time, 'MM/DD/YY HH:MM'."""
    code, (date,) = _texts_call(_created, [path], 1)
    _check("get_file_date_of_creation", code)
    return date


def is_full_file_path_available(full_path):
    """Whether full_path names a file; HalvexError when it lacks a folder or a name."""
    return _truth_call("is_full_file_path_available", _full_path_available, [full_path])


def is_path_available(path):
    """Whether path may be read (False, not an error, when it cannot)."""
    truth = ctypes.c_int()
    _path_available(*_args(path), ctypes.byref(truth))
    return truth.value == 1


def validate_file_access(folder, file_name):
    """(code, message): S_OK when no file file_name is in folder, E_FAIL when
    one is; a read-only one comes with the catalogue's message."""
    code, (message,) = _texts_call(_file_access, [folder, file_name], 1)
    return code, message


class _List:
    def __init__(self, handle=None):
        self.handle = ctypes.c_void_p(handle)
        if handle is None:
            _check("list", _list_create(ctypes.byref(self.handle)))

    def append(self, text):
        _check("list", _list_append(self.handle, *_args(text)))

    def items(self):
        out = []
        for index in range(_list_count(self.handle)):
            text, size = ctypes.c_void_p(), _size()
            _check("list", _list_get(self.handle, index, ctypes.byref(text), ctypes.byref(size)))
            out.append(_decode(ctypes.string_at(text.value, size.value)))
        return out

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _list_free(self.handle)


def get_file_names(folder, extensions=None):
    """The names in folder without '.' and '..'; with extensions, only those
    whose extension (version suffix looked through) is listed, case counting.
    An empty list when nothing matches."""
    with _List() as wanted:
        for extension in extensions or ():
            wanted.append(extension)
        names = ctypes.c_void_p()
        code = _file_names(*_args(folder), wanted.handle if extensions else None,
                           ctypes.byref(names))
        with _List(names.value) as found:
            _check("get_file_names", code)
            return found.items()


def test_folders(folder):
    """Creates every missing folder of folder's chain."""
    _check("test_folders", _test_folders(*_args(folder)))


def create_temporary_folder(name, unique=False):
    """(full path, folder name) of a new private folder in the temporary directory."""
    code, texts = _texts_call(_temp_folder, [name], 2, extra=[1 if unique else 0])
    _check("create_temporary_folder", code)
    return tuple(texts)


def create_unique_temporary_folder(name):
    """create_temporary_folder(name, unique=True): 'work' => ('/tmp/work_<id>', 'work_<id>')"""
    code, texts = _texts_call(_unique_temp_folder, [name], 2)
    _check("create_unique_temporary_folder", code)
    return tuple(texts)


def delete_temporary_folder(path):
    """Removes path with its content; HalvexError unless it lies strictly
    inside the temporary directory."""
    _check("delete_temporary_folder", _delete_temp_folder(*_args(path)))
