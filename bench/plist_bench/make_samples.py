#!/usr/bin/env python3
"""Writes property lists for plist_bench --time: about 1 MB (XML and binary) of catalogue-like data, and about
4 MB of blob-heavy data (pictures and thumbnails kept as data objects, as caches and project bundles hold them)."""
import datetime
import plistlib
import sys

def entry(i):
    return {
        "baseinfo": {"title": "Format %d" % i, "id": str(4000 + i), "ext": "mp4", "icon": "mp4", "auto": "1"},
        "videoparams": [{"fourcc": "H264", "resolution": "%d*%d" % (640 + k * 16, 360 + k * 9),
                         "videobitrate": {"default": "4000", "low": "2000", "high": "8000",
                                          "supports": "0,1000,2000,4000,8000"},
                         "framerate": {"default": "30", "supports": "0,24,25,30,50,60"}} for k in range(3)],
        "size": i * 1048573, "ratio": i / 7.0, "enabled": i % 2 == 0,
        "stamp": datetime.datetime(2020, 1, 1) + datetime.timedelta(seconds=i),
        "blob": bytes(range(i % 50)),
    }

def sample(fmt, target_bytes):
    formats = []
    root = {"Categories": ["General Video"], "General Video": formats}
    while True:
        formats.extend(entry(len(formats) + k) for k in range(100))
        data = plistlib.dumps(root, fmt=fmt)
        if len(data) >= target_bytes:
            return data

def blobs(fmt, target_bytes):
    # Data objects of 1 KB to 64 KB with a few small values beside each; bytes that do not repeat.
    items = []
    root = {"Items": items}
    size = 0
    i = 0
    while size < target_bytes:
        length = 1024 << (i % 7)
        blob = bytes((k * 131 + i * 7 + (k >> 8)) & 255 for k in range(length))
        items.append({"name": "thumb %d" % i, "index": i, "thumbnail": blob})
        size += length
        i += 1
    return plistlib.dumps(root, fmt=fmt)

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, fmt in (("xml", plistlib.FMT_XML), ("bin", plistlib.FMT_BINARY)):
        with open("%s/sample_1mb.%s.plist" % (out, name), "wb") as f:
            f.write(sample(fmt, 1 << 20))
        with open("%s/sample_blobs.%s.plist" % (out, name), "wb") as f:
            f.write(blobs(fmt, 4 << 20))
