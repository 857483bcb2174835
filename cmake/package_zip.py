"""Packs a ZIP again with each entry's name, mode and contents only, in name
order, dated by SOURCE_DATE_EPOCH when it is set (in UTC, where the ZIP's
own time is local), without the owner's user and group."""

import os
import sys
import time
import zipfile

path = sys.argv[1]
with zipfile.ZipFile(path) as packed:
    entries = [(entry, packed.read(entry)) for entry in packed.infolist()]
epoch = os.environ.get("SOURCE_DATE_EPOCH")
with zipfile.ZipFile(path + ".new", "w") as repacked:
    for entry, data in sorted(entries, key=lambda pair: pair[0].filename):
        stamp = time.gmtime(int(epoch))[:6] if epoch else entry.date_time
        fresh = zipfile.ZipInfo(entry.filename, date_time=stamp)
        fresh.create_system = 3  # Unix, so that the mode below is read
        fresh.external_attr = entry.external_attr
        repacked.writestr(fresh, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
os.replace(path + ".new", path)
