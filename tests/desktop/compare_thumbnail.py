"""Checks a thumbnail against the picture it was made from.

    compare_thumbnail.py THUMBNAIL.png EXPECTED.bits SIZE

EXPECTED.bits is the picture's bitmap stream (a 32-byte big-endian header,
then rows of blue, green, red, 0). The thumbnail must keep the proportions
with its longest side SIZE (or the picture's own size, never enlarged) and
show the picture shrunk: compared with a box-filtered reduction, its pixels
may differ only as much as two ways of averaging do.
"""
import sys

from PIL import Image, ImageChops, ImageStat

from bitmap_stream import read_bitmap_stream


def bitmap_stream(path):
    width, height, rows = read_bitmap_stream(path)
    return Image.frombytes("RGB", (width, height), rows)


def main(thumbnail_path, expected_path, size):
    picture = bitmap_stream(expected_path)
    thumbnail = Image.open(thumbnail_path).convert("RGB")
    longest = max(picture.size)
    scale = min(1.0, size / longest)
    wanted = tuple(max(1, round(side * scale)) for side in picture.size)
    if thumbnail.size != wanted:
        sys.exit(f"thumbnail of {thumbnail.size}, expected {wanted}")
    reduced = picture.resize(wanted, Image.BOX)
    difference = ImageStat.Stat(ImageChops.difference(thumbnail, reduced)).mean
    if max(difference) > 6:
        sys.exit(f"pixels differ from a shrunk decoding by {difference} on average")
    print(f"{thumbnail_path}: {wanted[0]}x{wanted[1]}, mean difference {max(difference):.2f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
