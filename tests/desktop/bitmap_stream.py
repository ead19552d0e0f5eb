"""The bitmap stream the add-on writes: a 32-byte big-endian header (the
magic, the bounds as four floats, the row length, the colour space, the
data size), then rows of blue, green, red and an unused byte. Read with
the standard library alone, so that a bare system's Python reads it."""
import struct


def read_bitmap_stream(path):
    """The picture as (width, height, rows of red, green, blue bytes)."""
    with open(path, "rb") as file:
        data = file.read()
    left, top, right, bottom = struct.unpack(">4f", data[4:20])
    row_bytes = struct.unpack(">I", data[20:24])[0]
    width, height = int(right) - int(left) + 1, int(bottom) - int(top) + 1
    rows = bytearray(3 * width * height)
    for y in range(height):
        row = data[32 + y * row_bytes: 32 + y * row_bytes + 4 * width]
        out = 3 * width * y
        for channel, source in enumerate((2, 1, 0)):
            rows[out + channel: out + 3 * width: 3] = row[source::4]
    return width, height, bytes(rows)
