"""Finds a picture on a screenshot, shown at its own size.

    find_on_screen.py SCREENSHOT.png PICTURE.png

The picture's top-left colour marks where it may begin; the region of the
picture's size there must hold exactly the picture's pixels. Exits 1 when
no such region exists.
"""
import sys

from PIL import Image


def main(screenshot_path, picture_path):
    screen = Image.open(screenshot_path).convert("RGB")
    picture = Image.open(picture_path).convert("RGB")
    corner = picture.getpixel((0, 0))
    wanted = list(picture.getdata())
    width, height = picture.size
    pixels = screen.load()
    for y in range(screen.height - height + 1):
        for x in range(screen.width - width + 1):
            # Only where a run of the corner's colour begins.
            if pixels[x, y] != corner or (x > 0 and pixels[x - 1, y] == corner) \
                    or (y > 0 and pixels[x, y - 1] == corner):
                continue
            region = screen.crop((x, y, x + width, y + height))
            if list(region.getdata()) == wanted:
                print(f"the picture is shown at ({x}, {y}), every pixel as it should be")
                return
    sys.exit("the picture is nowhere on the screen")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
