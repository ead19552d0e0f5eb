"""Writes the picture the viewer tests show: four flat quarters of 160 x
100 pixels, red, green, blue and yellow, which a screenshot finds at once.

    four_quarters.py PICTURE.png
"""
import sys

from PIL import Image


def main(path):
    picture = Image.new("RGB", (160, 100))
    colours = [(255, 0, 0), (0, 170, 0), (0, 0, 255), (255, 255, 0)]
    picture.putdata([colours[2 * (y >= 50) + (x >= 80)] for y in range(100) for x in range(160)])
    picture.save(path)


if __name__ == "__main__":
    main(*sys.argv[1:])
