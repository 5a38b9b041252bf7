#!/usr/bin/env python3
"""Writes packs whose entries would land outside the unpack folder: make_hostile_packs.py OUT_DIR ESCAPE_PATH

dotdot.zip climbs with "../", absolute.zip names ESCAPE_PATH itself, link.zip holds a symbolic link entry that
points at ESCAPE_PATH's folder followed by a file written through it.
"""
import os
import sys
import zipfile

out, escape = sys.argv[1], sys.argv[2]
item = (b'<?xml version="1.0" encoding="UTF-8"?>\n<data><item><id>hostile</id><sdkver>4</sdkver><apkver>1</apkver>'
        b'<type>Audio/Fx</type><title>h</title><property><audioinfo filename="s.wav" duration="1"/></property>'
        b'</item></data>\n')

with zipfile.ZipFile(os.path.join(out, 'dotdot.zip'), 'w') as z:
    z.writestr('fine/config.xml', item)
    z.writestr('../../../escaped.txt', b'out')
with zipfile.ZipFile(os.path.join(out, 'absolute.zip'), 'w') as z:
    z.writestr('fine/config.xml', item)
    z.writestr(escape, b'out')
with zipfile.ZipFile(os.path.join(out, 'link.zip'), 'w') as z:
    z.writestr('fine/config.xml', item)
    link = zipfile.ZipInfo('fine/out')
    link.create_system = 3
    link.external_attr = (0o120777 << 16)
    z.writestr(link, os.path.dirname(escape))
    z.writestr('fine/out/' + os.path.basename(escape), b'out')
