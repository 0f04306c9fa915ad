"""The exceptions of the module, chosen from the services' result codes."""

from __future__ import annotations

import errno as _errno
import os
import sys
from typing import Any

S_OK = 0
S_FALSE = 1
E_FAIL = 0x80004005 - (1 << 32)
E_INVALIDARG = 0x80070057 - (1 << 32)
E_OUTOFMEMORY = 0x8007000E - (1 << 32)

# A failure of the operating system is 0x8007 and the Windows error number.
# On POSIX the platform makes these from errno values; this table turns them
# back (platform/src/ErrnoResults.cpp, which a test holds it to).
_ERRNO_OF_SYSTEM_ERROR = {
    2: _errno.ENOENT,         # ERROR_FILE_NOT_FOUND
    3: _errno.ENOTDIR,        # ERROR_PATH_NOT_FOUND: only ENOTDIR makes it on POSIX
    4: _errno.EMFILE,         # ERROR_TOO_MANY_OPEN_FILES
    5: _errno.EACCES,         # ERROR_ACCESS_DENIED
    6: _errno.EBADF,          # ERROR_INVALID_HANDLE
    14: _errno.ENOMEM,        # E_OUTOFMEMORY
    17: _errno.EXDEV,         # ERROR_NOT_SAME_DEVICE
    19: _errno.EROFS,         # ERROR_WRITE_PROTECT
    111: _errno.EOVERFLOW,    # ERROR_BUFFER_OVERFLOW
    112: _errno.ENOSPC,       # ERROR_DISK_FULL
    145: _errno.ENOTEMPTY,    # ERROR_DIR_NOT_EMPTY
    170: _errno.EBUSY,        # ERROR_BUSY
    183: _errno.EEXIST,       # ERROR_ALREADY_EXISTS
    206: _errno.ENAMETOOLONG,  # ERROR_FILENAME_EXCED_RANGE
    267: _errno.ENOTDIR,      # ERROR_DIRECTORY: not a folder where one is expected
    1117: _errno.EIO,         # ERROR_IO_DEVICE
    1921: _errno.ELOOP,       # ERROR_CANT_RESOLVE_FILENAME
}
if hasattr(_errno, "EDQUOT"):
    _ERRNO_OF_SYSTEM_ERROR[1295] = _errno.EDQUOT  # ERROR_DISK_QUOTA_EXCEEDED


def _hex(code: int) -> str:
    return f"0x{code & 0xFFFFFFFF:08X}"


class HalvexError(Exception):
    """A service failed or refused its arguments.

    code is the service's result code (negative), service the name of the
    function that failed, message the reason in words (the catalogue's
    message where the service gives one; empty when it says nothing).

    A failure of the operating system is also an OSError subclass chosen as
    os would choose it (HalvexFileNotFoundError is a FileNotFoundError, ...),
    with errno, strerror and filename set; a refused argument is also a
    ValueError (HalvexValueError).

    >>> import errno
    >>> try:
    ...     halvexfs.get_file_names("/no/such/folder")
    ... except FileNotFoundError as e:
    ...     print(e.filename, e.errno == errno.ENOENT, hex(e.code & 0xFFFFFFFF))
    /no/such/folder True 0x80070002
    """

    code: int
    service: str
    message: str

    def __init__(self, service: str, code: int, message: str = "") -> None:
        super().__init__(service, code, message)
        self._set(service, code, message)

    def _set(self, service: str, code: int, message: str) -> None:
        self.service = service
        self.code = code
        self.message = message

    def __str__(self) -> str:
        if self.message:
            return f"{self.service}: {self.message} ({_hex(self.code)})"
        return f"{self.service} failed ({_hex(self.code)})"

    def __reduce__(self) -> tuple[Any, ...]:
        return type(self), (self.service, self.code, self.message)


class HalvexValueError(HalvexError, ValueError):
    """A service refused an argument: an empty path where one is needed, a
    path holding a NUL, a name that leads out of the temporary directory,
    a folder outside it, a DLName with a forbidden character, ...

    >>> halvexfs.delete_temporary_folder("/home")
    Traceback (most recent call last):
    halvexfs.HalvexValueError: delete_temporary_folder: '/home' does not lie strictly inside the temporary directory (0x80004005)
    """


class HalvexOSError(HalvexError, OSError):
    """A service failed in the operating system: errno, strerror and
    filename (and filename2; winerror on Windows) as os sets them, with the
    service's result code in code. errno is None when the service gave no
    system error, only that it failed."""

    def __init__(self, service: str, code: int, errno: int | None, strerror: str,
                 filename: object = None, filename2: object = None,
                 winerror: int | None = None) -> None:
        OSError.__init__(self, errno, strerror, filename, winerror, filename2)
        self._set(service, code, strerror)

    def __str__(self) -> str:
        if self.errno is None:
            where = f": {self.filename!r}" if self.filename is not None else ""
            base = f"{self.strerror}{where}"
        else:
            base = OSError.__str__(self)
        return f"{base} ({self.service}: {_hex(self.code)})"

    def __reduce__(self) -> tuple[Any, ...]:
        winerror = getattr(self, "winerror", None)
        return type(self), (self.service, self.code, self.errno, self.strerror, self.filename,
                            self.filename2, winerror)


class HalvexFileNotFoundError(HalvexOSError, FileNotFoundError):
    """HalvexOSError for a file or folder that does not exist (ENOENT)."""


class HalvexPermissionError(HalvexOSError, PermissionError):
    """HalvexOSError for access denied (EACCES, EPERM)."""


class HalvexFileExistsError(HalvexOSError, FileExistsError):
    """HalvexOSError for something that exists already (EEXIST)."""


class HalvexNotADirectoryError(HalvexOSError, NotADirectoryError):
    """HalvexOSError for something that is not a folder where one is needed."""


class HalvexIsADirectoryError(HalvexOSError, IsADirectoryError):
    """HalvexOSError for a folder where a file is needed (EISDIR)."""


_CLASSES: dict[type, type[HalvexOSError]] = {
    FileNotFoundError: HalvexFileNotFoundError,
    PermissionError: HalvexPermissionError,
    FileExistsError: HalvexFileExistsError,
    NotADirectoryError: HalvexNotADirectoryError,
    IsADirectoryError: HalvexIsADirectoryError,
}

for _public in (HalvexError, HalvexValueError, HalvexOSError, *_CLASSES.values()):
    _public.__module__ = "halvexfs"


def system_error(service: str, code: int, filename: object = None,
                 filename2: object = None) -> HalvexOSError:
    """The exception for code, a failure of the operating system (0x8007xxxx)."""
    number = code & 0xFFFF
    winerror = None
    if sys.platform == "win32":
        import ctypes
        # Python's own errno for the Windows error, as os would set it.
        probe = OSError(0, "", None, number)
        errno, strerror, winerror = probe.errno, ctypes.FormatError(number).strip(), number
    else:
        errno = _ERRNO_OF_SYSTEM_ERROR.get(number)
        strerror = os.strerror(errno) if errno is not None else f"system error {number}"
    kind = type(OSError(errno, strerror)) if errno is not None else OSError
    return _CLASSES.get(kind, HalvexOSError)(service, code, errno, strerror, filename,
                                             filename2, winerror)


def check(service: str, code: int, *, filename: object = None, filename2: object = None,
          invalid: str = "", failed: str = "", failed_argument: bool = False,
          texts: dict[str, str | bytes] | None = None) -> int:
    """code when it is a success; else raises its exception.

    invalid is the reason in words for E_INVALIDARG; failed the one for any
    other failure without a system error, which is a refused argument when
    failed_argument is set. texts are the call's text arguments by name: an
    empty one or one holding a NUL explains an E_INVALIDARG better."""
    if code >= 0:
        return code
    if code == E_INVALIDARG:
        for argument, value in (texts or {}).items():
            has_nul = "\0" in value if isinstance(value, str) else b"\0" in value
            if len(value) == 0:
                invalid = f"{argument} is empty"
            elif has_nul:
                invalid = f"{argument} holds a NUL character"
        raise HalvexValueError(service, code, invalid or "an argument was refused")
    if (code & 0xFFFF0000) == 0x80070000:
        raise system_error(service, code, filename, filename2)
    if failed_argument:
        raise HalvexValueError(service, code, failed)
    raise HalvexError(service, code, failed)
