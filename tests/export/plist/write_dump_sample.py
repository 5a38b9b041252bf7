#!/usr/bin/env python3
"""Writes a property list in both forms and the JSON that plist_bench --dump must print for it."""
import base64, datetime, json, plistlib, sys
out = sys.argv[1]
root = {
    "text": "quote \" backslash \\ tab \t newline \n \u00e9\u6771",
    "numbers": [0, -7, 2**40, 1.25, -3.5e-7], "flags": [True, False],
    "when": datetime.datetime(2021, 3, 4, 5, 6, 7), "before": datetime.datetime(1999, 12, 31, 23, 59, 59),
    "blob": b"\x00\xffhello", "nothing": b"", "nested": {"a": [{}, [], {"b": "c"}]},
}
def expected(v):
    if isinstance(v, datetime.datetime):
        return {"date": int((v - datetime.datetime(2001, 1, 1)).total_seconds())}
    if isinstance(v, bytes): return {"data": base64.b64encode(v).decode()}
    if isinstance(v, list): return [expected(x) for x in v]
    if isinstance(v, dict): return {k: expected(x) for k, x in v.items()}
    return v
open(out + "/tree.xml", "wb").write(plistlib.dumps(root, fmt=plistlib.FMT_XML))
open(out + "/tree.bin", "wb").write(plistlib.dumps(root, fmt=plistlib.FMT_BINARY))
open(out + "/expected.json", "w").write(json.dumps(expected(root)))

# A list as other writers make it: text split by character data and comments, hexadecimal integers.
odd = b"""<?xml version="1.0" encoding="UTF-8"?>
<!-- written by hand -->
<plist version="1.0"><dict>
  <key>te<!-- c -->xt</key><string>x<![CDATA[<y> & ]]>z<!-- d --> w</string>
  <!-- between entries -->
  <key>hex</key><array><integer>0x1F</integer><integer>0XfFfF</integer><integer>12</integer></array>
  <key>blanks</key><string>   </string>
</dict></plist>
"""
open(out + "/odd.xml", "wb").write(odd)
open(out + "/odd.json", "w").write(json.dumps(expected(plistlib.loads(odd))))
