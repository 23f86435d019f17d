"""Pictures for the bitmap tests, written and read by Pillow.

pictures.py bmp MODE W H PATH     the test pattern as a BMP file (1, L, P, RGB, RGBA)
pictures.py jpeg W H QUALITY PATH the pattern as a JPEG file
pictures.py gif W H PATH          the palette pattern as a GIF, index 5 transparent
pictures.py ico PATH              the palette pattern as an icon of 16 x 16 and 32 x 32 BMP images
pictures.py pixels PATH           "W H" and one line per row (top first) of RRGGBBAA pixels

The pattern is the one of dibtest.cpp: colour (x, y) = (37x + 11y, 5x + 53y, x^2 + 7y)
mod 256, palette entry i = (i, 255 - i, 7i mod 256), palette index (x + 3y) mod entries.
"""
import sys

from PIL import Image


def pattern_colour(x, y):
    return ((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * x + y * 7) & 255)


def palette():
    flat = []
    for i in range(256):
        flat += [i, 255 - i, (i * 7) & 255]
    return flat


def pattern(mode, w, h):
    if mode in ("RGB", "RGBA"):
        im = Image.new(mode, (w, h))
        for y in range(h):
            for x in range(w):
                c = pattern_colour(x, y)
                im.putpixel((x, y), c + ((0x5A,) if mode == "RGBA" else ()))
        return im
    entries = 2 if mode == "1" else 256
    im = Image.new(mode, (w, h))
    if mode == "P":
        im.putpalette(palette())
    for y in range(h):
        for x in range(w):
            index = (x + 3 * y) % entries
            im.putpixel((x, y), 255 * index if mode == "1" else index)
    return im


def main(args):
    command = args[0]
    if command == "bmp":
        mode, w, h, path = args[1], int(args[2]), int(args[3]), args[4]
        pattern(mode, w, h).save(path, "BMP")
    elif command == "jpeg":
        w, h, quality, path = int(args[1]), int(args[2]), int(args[3]), args[4]
        pattern("RGB", w, h).save(path, "JPEG", quality=quality)
    elif command == "gif":
        w, h, path = int(args[1]), int(args[2]), args[3]
        pattern("P", w, h).save(path, "GIF", transparency=5)
    elif command == "ico":
        path = args[1]
        big = pattern("P", 32, 32)
        small = pattern("P", 16, 16)
        big.save(path, "ICO", sizes=[(16, 16), (32, 32)], bitmap_format="bmp", append_images=[small])
    elif command == "pixels":
        im = Image.open(args[1])
        im.load()
        rgba = im.convert("RGBA")
        w, h = rgba.size
        print(w, h)
        for y in range(h):
            print(" ".join("%02X%02X%02X%02X" % rgba.getpixel((x, y)) for x in range(w)))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv[1:])
