"""Reads pictures through a toolkit's installed loader, as programs of that
toolkit read them, and compares every pixel with the expected bitmap
stream, and the user name and comment the toolkit tells with the file's
record.

    read_through_toolkit.py gdk-pixbuf|qt5|qt6 FOLDER

FOLDER holds files without extensions, each beside NAME.bits, the bitmap
stream the add-on makes of it, and NAME.json, what halvorengraphe
identify --json tells of it. The toolkits find the loaders where the
system's programs do: in an installed system, where the packages put
them; beside it, through GDK_PIXBUF_MODULE_FILE (and the file's type
through XDG_DATA_DIRS) and QT_PLUGIN_PATH.
"""
import json
import os
import sys

from bitmap_stream import read_bitmap_stream


def read_gdk_pixbuf(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    width, height = pixbuf.get_width(), pixbuf.get_height()
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    pixels = pixbuf.get_pixels()
    rows = bytearray()
    for y in range(height):
        row = pixels[y * stride: y * stride + channels * width]
        rows += row if channels == 3 else bytes(b for i, b in enumerate(row) if i % 4 != 3)
    # The keys gdk-pixbuf's own PNG loader gives a PNG's texts.
    texts = tuple(pixbuf.get_option("tEXt::" + key) for key in ("Author", "Comment"))
    return (width, height, bytes(rows)), texts


def read_qt(path, version):
    gui = __import__(f"PyQt{version}.QtGui", fromlist=["QImage", "QImageReader"])
    reader = gui.QImageReader(path)
    # Told before the picture is read, and kept in the picture read.
    told = tuple(reader.text(key) or None for key in ("Author", "Comment"))
    image = reader.read()
    if image.isNull():
        raise RuntimeError(reader.errorString())
    kept = tuple(image.text(key) or None for key in ("Author", "Comment"))
    if told != kept:
        raise RuntimeError(f"the reader tells {told}, the picture keeps {kept}")
    image = image.convertToFormat(gui.QImage.Format.Format_RGB888)
    width, height = image.width(), image.height()
    bits = image.constBits()
    bits.setsize(image.sizeInBytes())
    data = bytes(bits)
    stride = image.bytesPerLine()
    rows = b"".join(data[y * stride: y * stride + 3 * width] for y in range(height))
    return (width, height, rows), kept


def main(toolkit, folder):
    read = {
        "gdk-pixbuf": read_gdk_pixbuf,
        "qt5": lambda path: read_qt(path, 5),
        "qt6": lambda path: read_qt(path, 6),
    }[toolkit]
    names = sorted(name for name in os.listdir(folder) if "." not in name)
    failures = []
    for name in names:
        path = os.path.join(folder, name)
        try:
            seen, texts = read(path)
        except Exception as error:  # the toolkit's own error, reported below
            failures.append(f"{name}: {error}")
            continue
        if seen != read_bitmap_stream(path + ".bits"):
            failures.append(f"{name}: {seen[0]}x{seen[1]}, pixels differ from the add-on's")
        with open(path + ".json", encoding="utf-8") as described:
            record = json.load(described)
        recorded = tuple(record[field] or None for field in ("user_name", "comment"))
        if texts != recorded:
            failures.append(f"{name}: tells {texts}, the file records {recorded}")
    if failures or not names:
        sys.exit("\n".join(failures) or "no pictures")
    print(f"{toolkit}: {len(names)} pictures read by content, every pixel as the add-on's,"
          " with their user names and comments")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
