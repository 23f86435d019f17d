# Lists a compound file as olefile (Debian's python3-olefile) reads it: one
# line per storage ("path<TAB>storage") and per stream
# ("path<TAB>stream<TAB>size<TAB>sha256"), sorted by path. olefile is told to
# raise on every defect it finds short of a mere warning.
import hashlib
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
lines = []
for entry in ole.listdir(streams=True, storages=True):
    path = "/".join(entry)
    if ole.get_type(entry) == olefile.STGTY_STREAM:
        data = ole.openstream(entry).read()
        lines.append("%s\tstream\t%d\t%s" % (path, len(data), hashlib.sha256(data).hexdigest()))
    else:
        lines.append("%s\tstorage" % path)
for line in sorted(lines):
    print(line)
ole.close()
