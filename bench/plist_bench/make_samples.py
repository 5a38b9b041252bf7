#!/usr/bin/env python3
"""Writes property lists of about 1 MB (XML and binary) of catalogue-like data for plist_bench --time."""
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

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, fmt in (("xml", plistlib.FMT_XML), ("bin", plistlib.FMT_BINARY)):
        with open("%s/sample_1mb.%s.plist" % (out, name), "wb") as f:
            f.write(sample(fmt, 1 << 20))
