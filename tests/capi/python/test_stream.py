"""Streaming through Python: the buffer of stream_string byte for byte, and
the decoders, which give back every value and refuse a damaged buffer."""

from __future__ import annotations

import re

import pytest

import halvexfs


def test_a_text_and_integers_streamed() -> None:
    buffer = halvexfs.stream_string("abc", [7, -1])
    assert buffer == bytes.fromhex("01" "0102000000" "0103000000" "0203000000616263"
                                   "0107000000" "01ffffffff")
    assert halvexfs.decode_stream(buffer) == [2, 3, b"abc", 7, -1]
    assert halvexfs.decode_stream_string(buffer) == ("abc", [7, -1])


@pytest.mark.parametrize("text, integers, decoded", [
    ("x", [], "x"),
    ("\u00e9t\u00e9 \U0001f600", [0, 1, -(1 << 31), (1 << 31) - 1], "\u00e9t\u00e9 \U0001f600"),
    # The buffer holds the text's UTF-8 form, which is always valid.
    (b"raw \xff", list(range(-500, 500)), "raw \ufffd"),
])
def test_decoding_is_the_inverse_of_streaming(text: str | bytes, integers: list[int],
                                              decoded: str) -> None:
    buffer = halvexfs.stream_string(text, iter(integers))
    assert halvexfs.decode_stream_string(bytearray(buffer)) == (decoded, integers)


@pytest.mark.parametrize("buffer, where", [
    (b"", "damaged at byte 0, after 0 value(s)"),
    (b"\x02\x01\x07\x00\x00\x00", "damaged at byte 0"),  # another format version
    (b"\x01\x01\x07\x00\x00\x00\x03", "damaged at byte 6, after 1 value(s): unknown tag"),
    (b"\x01\x01\x07\x00\x00", "damaged at byte 1, after 0 value(s): the value runs past"),
    (b"\x01\x02\x03\x00\x00\x00ab", "damaged at byte 1"),  # 3 bytes announced, 2 there
    (b"\x01\x02\xff\xff\xff\xff", "damaged at byte 1"),  # a count above 2^31 - 1
])
def test_a_damaged_buffer_is_refused(buffer: bytes, where: str) -> None:
    with pytest.raises(halvexfs.HalvexValueError, match="^" + re.escape("decode_stream: " + where)):
        halvexfs.decode_stream(buffer)


def test_refusals() -> None:
    with pytest.raises(halvexfs.HalvexValueError, match="text is empty"):
        halvexfs.stream_string("", [1])
    with pytest.raises(OverflowError):
        halvexfs.stream_string("x", [1 << 31])
    with pytest.raises(TypeError):
        halvexfs.stream_string("x", [1.5])  # type: ignore[list-item]
    with pytest.raises(halvexfs.HalvexValueError, match="does not begin with 2"):
        halvexfs.decode_stream_string(bytes.fromhex("01" "0107000000"))
    with pytest.raises(halvexfs.HalvexValueError, match="not an integer"):
        halvexfs.decode_stream_string(halvexfs.stream_string("x") + bytes.fromhex("0200000000"))
