"""The bitmap stream the add-on writes: a 32-byte big-endian header (the
magic, the bounds as four floats, the row length, the colour space, the
data size), then rows of blue, green, red and an unused byte."""
import struct

from PIL import Image


def read_bitmap_stream(path):
    """The picture as (width, height, rows of red, green, blue bytes)."""
    with open(path, "rb") as file:
        data = file.read()
    left, top, right, bottom = struct.unpack(">4f", data[4:20])
    row_bytes = struct.unpack(">I", data[20:24])[0]
    width, height = int(right) - int(left) + 1, int(bottom) - int(top) + 1
    picture = Image.frombytes("RGB", (width, height), data[32:], "raw", "BGRX", row_bytes)
    return width, height, picture.tobytes()
