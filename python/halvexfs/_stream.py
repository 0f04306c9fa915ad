"""A text and integers packed into a message-bus buffer, and buffers read
back. The bytes, as platform/XEBBBMessage.h lays them out: the format
version 0x01, then each value as a tag byte and its payload (0x01 and an
int32; 0x02, a count 0 to 2^31 - 1 and that many bytes), numbers
little-endian; nothing marks the end."""

from __future__ import annotations

import ctypes
import struct
from typing import Iterable

from . import _library as lib
from ._errors import HalvexValueError, check
from ._library import TEXT, TEXT_OUT, declare

_stream = declare("hfs_stream_string", *TEXT, ctypes.POINTER(ctypes.c_int32), lib.size_t,
                  *TEXT_OUT, counterpart="stream_string")

_VERSION = 0x01
_INTEGER = 0x01
_BYTES = 0x02
_INVALID_DATA = 0x8007000D - (1 << 32)  # ERROR_INVALID_DATA as a result code


def stream_string(text: str | bytes, integers: Iterable[int] = ()) -> bytes:
    """The buffer of a bus message holding, in this order, the integer 2,
    the byte count N of text's UTF-8 form, those N bytes, then the integers
    (their number is not written). HalvexValueError for an empty text.

    >>> halvexfs.stream_string("abc", [7, -1]).hex(" ")
    '01 01 02 00 00 00 01 03 00 00 00 02 03 00 00 00 61 62 63 01 07 00 00 00 01 ff ff ff ff'
    """
    value = lib.any_text("stream_string", "text", text)
    numbers = list(integers)
    for number in numbers:
        if not isinstance(number, int):
            raise TypeError(f"stream_string: integers should be int, not {type(number).__name__}")
        if not -(1 << 31) <= number < (1 << 31):
            raise OverflowError(f"stream_string: {number} does not fit a 32-bit integer")
    array = (ctypes.c_int32 * len(numbers))(*numbers)
    code, (buffer,) = lib.call_with_texts(_stream, [value], 1, extra=[array, len(numbers)])
    check("stream_string", code, texts={"text": value})
    return buffer


def _damaged(service: str, offset: int, values: list[int | bytes], why: str) -> HalvexValueError:
    return HalvexValueError(service, _INVALID_DATA,
                            f"damaged at byte {offset}, after {len(values)} value(s): {why}")


def decode_stream(buffer: bytes | bytearray | memoryview) -> list[int | bytes]:
    """The values of a bus message's buffer, in order: int for an integer,
    bytes for bytes. HalvexValueError for a buffer that is empty, of another
    format version, or damaged (an unknown tag, a value that runs past the
    end).

    >>> halvexfs.decode_stream(bytes.fromhex("01 01 02000000 01 ffffffff 02 02000000 6162"))
    [2, -1, b'ab']
    """
    data = bytes(buffer)
    values: list[int | bytes] = []
    if not data or data[0] != _VERSION:
        raise _damaged("decode_stream", 0, values, "not a buffer of format version 1")
    at = 1
    while at < len(data):
        tag = data[at]
        if tag not in (_INTEGER, _BYTES):
            raise _damaged("decode_stream", at, values, f"unknown tag 0x{tag:02x}")
        if at + 5 > len(data):
            raise _damaged("decode_stream", at, values, "the value runs past the end")
        if tag == _INTEGER:
            values.append(struct.unpack_from("<i", data, at + 1)[0])
            at += 5
            continue
        count = struct.unpack_from("<I", data, at + 1)[0]
        if count > 0x7FFFFFFF or at + 5 + count > len(data):
            raise _damaged("decode_stream", at, values, "the value runs past the end")
        values.append(data[at + 5:at + 5 + count])
        at += 5 + count
    return values


def decode_stream_string(buffer: bytes | bytearray | memoryview) -> tuple[str, list[int]]:
    """(text, integers) of a buffer that stream_string made: its inverse.
    HalvexValueError for any other buffer.

    >>> halvexfs.decode_stream_string(halvexfs.stream_string("abc", [7, -1]))
    ('abc', [7, -1])
    """
    values = decode_stream(buffer)
    head, rest = values[:3], values[3:]
    if (len(head) != 3 or head[0] != 2 or not isinstance(head[2], bytes)
            or head[1] != len(head[2])):
        raise HalvexValueError("decode_stream_string", _INVALID_DATA,
                               "it does not begin with 2, a byte count and the text's bytes")
    integers = [v for v in rest if isinstance(v, int)]
    if len(integers) != len(rest):
        raise HalvexValueError("decode_stream_string", _INVALID_DATA,
                               "a value after the text is not an integer")
    return lib.decode(head[2]), integers
