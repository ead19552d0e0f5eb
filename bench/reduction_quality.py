#!/usr/bin/python3
"""How close a reduced picture stays to its original, as an eye sees it:
the PSNR of both after a Gaussian blur of radius (standard deviation) 1,
ImageMagick's exact one at 16 bits a channel, which judges a dithered
picture by the colours it mixes rather than by its single pixels.
For each picture and colour count it compares the MAG file that halvorengraphe
writes (read back) with ImageMagick's Floyd-Steinberg reduction and with
pngquant, prints a Markdown table, and says whether every picture stays
within 0.25 dB of the better of the two (the aim).

    bench/reduction_quality.py TRANSLATE PICTURE... [-- TRANSLATE-OPTIONS]
"""
import os
import subprocess
import sys
import tempfile

# How far below the better of ImageMagick and pngquant a picture may be.
LOWEST_MARGIN = -0.25


def blurred_psnr(original, reduced):
    with tempfile.TemporaryDirectory() as work:
        blurred = []
        for i, picture in enumerate((original, reduced)):
            blurred.append(os.path.join(work, "%d.png" % i))
            subprocess.run(["convert", picture, "-alpha", "off", "-depth", "16",
                "-gaussian-blur", "0x1", blurred[-1]], check=True)
        result = subprocess.run(["compare", "-metric", "PSNR", *blurred, "null:"],
            capture_output=True, text=True)
    text = result.stderr.split()[0]
    return float("inf") if text == "inf" else float(text)


def main():
    arguments = sys.argv[1:]
    options = []
    if "--" in arguments:
        options = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    halvorengraphe, pictures = arguments[0], arguments[1:]
    work = tempfile.mkdtemp()
    run = lambda *command: subprocess.run(command, check=True, capture_output=True)
    print("| picture | colours | halvorengraphe | ImageMagick FS | pngquant | margin |")
    print("|---|---|---|---|---|---|")
    margins = []
    for picture in pictures:
        for colours in (16, 256):
            ours, im, pq = (os.path.join(work, name) for name in ("ours", "im.png", "pq.png"))
            run(halvorengraphe, *options, "--colors", str(colours), "convert", "-q", picture,
                ours + ".mag")
            run(halvorengraphe, "convert", ours + ".mag", ours + ".png")
            run("convert", picture, "-dither", "FloydSteinberg", "-colors", str(colours), im)
            run("pngquant", "--force", "--output", pq, str(colours), picture)
            scores = [blurred_psnr(picture, path) for path in (ours + ".png", im, pq)]
            margins.append(scores[0] - max(scores[1:]))
            print("| %s | %d | %.2f | %.2f | %.2f | %+.2f |" % (os.path.basename(picture),
                colours, *scores, margins[-1]))
    if margins:
        print("lowest margin %+.2f dB (aim: at least %+.2f): %s" % (min(margins), LOWEST_MARGIN,
            "met" if min(margins) >= LOWEST_MARGIN else "MISSED"))


main()
