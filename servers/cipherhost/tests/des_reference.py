#!/usr/bin/python3
"""Reference for the DES provider: derives the three keys from the password
bytes by the provider's rule, written here independently, and enciphers or
deciphers with the openssl command line.

usage: des_reference.py encrypt|decrypt PASSWORD_HEX DATA_HEX  -> result hex
"""
import subprocess
import sys


def key_from_group(group):
    key = []
    last = 0
    for i in range(7):
        b = group[i] if i < len(group) else 0
        s = b - 256 if b >= 128 else b
        r = 0 if s % 2 == 0 else (1 if s > 0 else -1)
        key.append((s - r) % 256)
        last += r * (128 >> i)
    key.append(last % 256)
    return bytes(key)


def derive(password):
    n = len(password)
    k1 = key_from_group(password[0:7])
    k2 = key_from_group(password[7:14]) if n >= 8 else k1
    k3 = key_from_group(password[14:21]) if n >= 15 else k1
    return k1 + k2 + k3


def main():
    mode, password_hex, data_hex = sys.argv[1], sys.argv[2], sys.argv[3]
    keys = derive(bytes.fromhex(password_hex))
    args = ["openssl", "enc", "-des-ede3", "-nopad", "-K", keys.hex()]
    if mode == "decrypt":
        args.append("-d")
    result = subprocess.run(args, input=bytes.fromhex(data_hex), capture_output=True, check=True)
    sys.stdout.write(result.stdout.hex())


if __name__ == "__main__":
    main()
