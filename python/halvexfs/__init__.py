"""Halvex File Services from Python, over the library's C interface.

Every service of the library, in the manner of os, os.path, shutil and
tempfile. Standard library only (ctypes); nothing to build.

    >>> import halvexfs
    >>> halvexfs.get_file_extension("model.prt.3", with_version=True)
    'prt.3'
    >>> with halvexfs.TemporaryFolder("job") as folder:
    ...     open(os.path.join(folder, "bracket.prt.2"), "w").close()
    ...     halvexfs.get_file_names(folder, ["prt"])
    ['bracket.prt.2']
    >>> try:
    ...     halvexfs.get_file_names("/no/such/folder")
    ... except FileNotFoundError as e:
    ...     print("cannot list", e.filename)
    cannot list /no/such/folder

The services, by group:

  paths and names (text only): split_folder_and_file_name, create_full_path,
    get_file_extension, get_file_generic_extension, get_file_name,
    format_corresponding_with_file_extension, check_special_char,
    remove_special_char, validate_format, check_file_path_length
  files and folders: is_file_already_exist, is_file_read_only,
    get_file_size, get_file_date_of_creation, is_full_file_path_available,
    is_path_available, validate_file_access, iter_file_names,
    get_file_names, test_folders
  working folders: TemporaryFolder, create_temporary_folder,
    create_unique_temporary_folder, delete_temporary_folder
  logical directory names (DLNames): register_dlname, resolve_dlname_path,
    find_dlname_for_folder, find_real_folder_in, dlname_exists,
    list_dlnames, dlnames_active, register_report_location
  exchange preferences: read_preferences, save_preferences, ExchangeMode
  message bus: stream_string, decode_stream, decode_stream_string

Arguments. A path argument (PathOf[AnyStr] in the signatures) takes str,
bytes or an os.PathLike such as pathlib.Path, as os does; names and other
texts take str or bytes. str and bytes are not mixed in one call. Anything
else is a TypeError.

Results are str, and bytes where a bytes path (or name) was given, as
os.listdir does. File names travel as the system's bytes: a name that is
not valid UTF-8 comes back with each such byte as a lone surrogate
(os.fsdecode's way) and names the same file when given back.

Errors. A failure raises a HalvexError, which carries the service's result
code (code), the function's name (service) and the reason in words
(message). A failure of the operating system is also the OSError subclass
os would raise (FileNotFoundError, PermissionError, FileExistsError,
NotADirectoryError, IsADirectoryError, else OSError), with errno, strerror
and filename set (winerror on Windows); a refused argument is also a
ValueError (HalvexValueError). check_file_path_length, validate_format and
validate_file_access answer with a code of their own and return it.

The functions may be called from any thread.

The library is found, in this order:

1. HALVEXFS_LIBRARY: the library file itself
   (.../libHalvexFileServices.so.0, ...\\HalvexFileServices.dll);
2. HALVEXFS_PREFIX: an install prefix, searched in lib*/ and bin/;
3. beside this module, where the wheel puts it;
4. the prefix this module is installed in
   (<prefix>/share/halvex/python/halvexfs);
5. the system's library search (ctypes.util.find_library).
"""

from ._dlnames import (dlname_exists, dlnames_active, find_dlname_for_folder,
                       find_real_folder_in, list_dlnames, register_dlname,
                       register_report_location, resolve_dlname_path)
from ._errors import (E_FAIL, E_INVALIDARG, E_OUTOFMEMORY, S_FALSE, S_OK, HalvexError,
                      HalvexFileExistsError, HalvexFileNotFoundError, HalvexIsADirectoryError,
                      HalvexNotADirectoryError, HalvexOSError, HalvexPermissionError,
                      HalvexValueError)
from ._files import (FileNames, TemporaryFolder, create_temporary_folder,
                     create_unique_temporary_folder, delete_temporary_folder,
                     get_file_date_of_creation, get_file_names, get_file_size,
                     is_file_already_exist, is_file_read_only, is_full_file_path_available,
                     is_path_available, iter_file_names, test_folders, validate_file_access)
from ._library import library_path, version
from ._names import (check_file_path_length, check_special_char, create_full_path,
                     format_corresponding_with_file_extension, get_file_extension,
                     get_file_generic_extension, get_file_name, remove_special_char,
                     split_folder_and_file_name, validate_format)
from ._preferences import ExchangeMode, read_preferences, save_preferences
from ._stream import decode_stream, decode_stream_string, stream_string

__all__ = [
    # errors and result codes
    "HalvexError", "HalvexValueError", "HalvexOSError", "HalvexFileNotFoundError",
    "HalvexPermissionError", "HalvexFileExistsError", "HalvexNotADirectoryError",
    "HalvexIsADirectoryError", "S_OK", "S_FALSE", "E_FAIL", "E_INVALIDARG", "E_OUTOFMEMORY",
    "version", "library_path",
    # paths and names
    "split_folder_and_file_name", "create_full_path", "check_special_char",
    "remove_special_char", "check_file_path_length", "validate_format",
    "format_corresponding_with_file_extension", "get_file_extension",
    "get_file_generic_extension", "get_file_name",
    # files and folders
    "is_file_already_exist", "is_file_read_only", "get_file_size",
    "get_file_date_of_creation", "is_full_file_path_available", "is_path_available",
    "validate_file_access", "iter_file_names", "FileNames", "get_file_names", "test_folders",
    "TemporaryFolder", "create_temporary_folder", "create_unique_temporary_folder",
    "delete_temporary_folder",
    # DLNames
    "register_dlname", "resolve_dlname_path", "find_dlname_for_folder", "find_real_folder_in",
    "dlname_exists", "list_dlnames", "dlnames_active", "register_report_location",
    # preferences
    "ExchangeMode", "read_preferences", "save_preferences",
    # message bus
    "stream_string", "decode_stream", "decode_stream_string",
]
