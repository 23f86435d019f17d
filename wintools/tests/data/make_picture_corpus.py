"""Writes the starting inputs of the bitmap and picture fuzz targets, which
the corpus tests also replay: files named good-* must be read, bad-* refused.

make_picture_corpus.py BMP_FOLDER PICTURE_FOLDER
"""
import io
import struct
import sys

from PIL import Image


def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def bmp(width, height, bits, compression=0, tables=b"", rows=None, header_size=40, size_field=None):
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression, 0, 2835, 2835, 0, 0)
    info += bytes(header_size - 40) + tables
    if rows is None:
        stride = ((width * bits + 31) // 32) * 4
        rows = bytes((i * 29 + 3) & 255 for i in range(stride * abs(height)))
    length = 14 + len(info) + len(rows)
    head = b"BM" + le32(length if size_field is None else size_field) + le32(0) + le32(14 + len(info))
    return head + info + rows


def palette(n):
    return b"".join(bytes([i * 7 & 255, i * 3 & 255, 255 - i & 255, 0]) for i in range(n))


def pattern(mode, w, h):
    im = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), ((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * x + y * 7) & 255))
    return im if mode == "RGB" else im.convert(mode)


def saved(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


def write(folder, name, data):
    with open(folder + "/" + name, "wb") as f:
        f.write(data)


def main(bmp_folder, picture_folder):
    masks565 = le32(0xF800) + le32(0x07E0) + le32(0x001F)
    cases = {
        "good-1bit.bmp": bmp(9, 3, 1, tables=palette(2)),
        "good-4bit.bmp": bmp(7, 4, 4, tables=palette(16)),
        "good-8bit.bmp": bmp(5, 3, 8, tables=palette(256)),
        "good-16bit-565.bmp": bmp(4, 3, 16, 3, masks565),
        "good-24bit.bmp": bmp(3, 2, 24),
        "good-32bit.bmp": bmp(2, 2, 32),
        "good-v5-header.bmp": bmp(3, 2, 24, header_size=124),
        "bad-top-down.bmp": bmp(3, -2, 24),
        "bad-size-field.bmp": bmp(3, 2, 24, size_field=20),
        "bad-rows-cut.bmp": bmp(3, 2, 24, rows=bytes(10)),
        "bad-rle8.bmp": bmp(4, 2, 8, 1, palette(256), rows=b"\x04\x01\x00\x00\x02\x02\x00\x01"),
    }
    for name, data in cases.items():
        write(bmp_folder, name, data)

    rle8 = bmp(4, 2, 8, 1, palette(256), rows=b"\x04\x01\x00\x00\x00\x03\x05\x06\x07\x00\x00\x01")
    rle4 = bmp(6, 1, 4, 2, palette(16), rows=b"\x06\x12\x00\x01")
    core = b"BM" + le32(14 + 12 + 6 + 4) + le32(0) + le32(14 + 12 + 6) + struct.pack("<IHHHH", 12, 1, 1, 1, 1)
    core += b"\x00\x00\x00\xff\xff\xff" + b"\x80\x00\x00\x00"
    pictures = {
        "good-top-down.bmp": bmp(3, -2, 24),
        "good-rle8.bmp": rle8,
        "good-rle4.bmp": rle4,
        "good-core-header.bmp": core,
        "good-colour.jpg": saved(pattern("RGB", 17, 9), "JPEG", quality=80),
        "good-grey.jpg": saved(pattern("L", 8, 8), "JPEG", quality=50),
        "good-progressive.jpg": saved(pattern("RGB", 12, 10), "JPEG", quality=70, progressive=True),
        "good-interlaced.gif": saved(pattern("P", 16, 17), "GIF", transparency=3),
        "good-small.gif": saved(pattern("P", 5, 4), "GIF"),
        "good-icon.ico": saved(pattern("P", 16, 16), "ICO", sizes=[(16, 16)], bitmap_format="bmp"),
        "bad-text.txt": b"not a picture at all",
        "bad-cut.jpg": saved(pattern("RGB", 40, 40), "JPEG", quality=90)[:300],
        "bad-cut.gif": saved(pattern("P", 30, 30), "GIF")[:60],
        "bad-png-icon.ico": saved(pattern("RGB", 16, 16), "ICO", sizes=[(16, 16)]),
    }
    for name, data in pictures.items():
        write(picture_folder, name, data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
