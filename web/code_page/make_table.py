#!/usr/bin/env python3
"""Writes code page 932 as the system's iconv (glibc's) converts it, as C++
tables for the web page's converter, so that the page writes a record's
text as the same bytes as the command on the same machine."""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def converter(to, frm):
    handle = libc.iconv_open(to, frm)
    if handle in (None, ctypes.c_void_p(-1).value):
        sys.exit(f"make_table: iconv has no {frm.decode()} to {to.decode()}")
    return handle


def convert(handle, data):
    """The whole of data converted, or None."""
    libc.iconv(handle, None, None, None, None)
    source = ctypes.create_string_buffer(data, len(data))
    target = ctypes.create_string_buffer(16)
    inp, inleft = ctypes.c_char_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
    out, outleft = ctypes.c_char_p(ctypes.addressof(target)), ctypes.c_size_t(16)
    if libc.iconv(handle, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(out),
                  ctypes.byref(outleft)) == ctypes.c_size_t(-1).value or inleft.value:
        return None
    return target.raw[:16 - outleft.value]


def main():
    to_cp932 = converter(b"CP932", b"UTF-32LE")
    from_cp932 = converter(b"UTF-32LE", b"CP932")
    encoding = []
    for code in range(0x10000):
        if 0xD800 <= code <= 0xDFFF:
            continue
        converted = convert(to_cp932, code.to_bytes(4, "little"))
        if converted:
            encoding.append((code, int.from_bytes(converted, "big")))
    sequences = [bytes([b]) for b in range(0x100)]
    sequences += [bytes([lead, trail]) for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
                  for trail in range(0x40, 0x100)]
    decoding = []
    for sequence in sequences:
        converted = convert(from_cp932, sequence)
        if converted and len(converted) == 4:
            decoding.append((int.from_bytes(sequence, "big"), int.from_bytes(converted, "little")))
    print("// Made by web/code_page/make_table.py from the system's iconv.")
    print("constexpr CodePair kToCodePage[] = {")
    print(",".join(f"{{0x{c:X},0x{b:X}}}" for c, b in encoding))
    print("};")
    print("constexpr CodePair kFromCodePage[] = {")
    print(",".join(f"{{0x{b:X},0x{c:X}}}" for b, c in decoding))
    print("};")


main()
