#!/usr/bin/python3
# An independent coding of the own armour's letters.
#   own_letters.py encode BYTES_FILE  -> the letters on standard output
#   own_letters.py decode TEXT_FILE   -> the bytes on standard output
import sys

def encode(data):
    out = []
    for i, b in enumerate(data):
        out.append(chr(65 + (b >> 5)))
        out.append(chr(65 + (b & 31)))
        if i > 0 and i % 30 == 0:
            out.append("\r")
    return "".join(out).encode("latin-1")

def decode(text):
    kept = bytes(c for c in text if c not in b"\r\n \t>")
    if len(kept) % 2:
        return b""
    return bytes(((kept[i] - 65) * 32 + (kept[i + 1] - 65)) % 256 for i in range(0, len(kept), 2))

with open(sys.argv[2], "rb") as f:
    source = f.read()
sys.stdout.buffer.write(encode(source) if sys.argv[1] == "encode" else decode(source))
