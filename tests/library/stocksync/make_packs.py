#!/usr/bin/env python3
"""Writes the stock packs of the stock download tests: make_packs.py OUT_DIR ID...

For each id: <id>.zip holding <id>/config.xml (one sound item of that id) with its sound and a 512 KiB blob, so
that a slow route takes several chunks. Also wrongid.zip (its item has another id) and hostile.zip (an entry
that climbs out of the unpack folder).
"""
import os
import sys
import zipfile

out = sys.argv[1]


def item_xml(item_id):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<data><item><id>%s</id><sdkver>4</sdkver><apkver>1</apkver>'
            '<type>Audio/Fx</type><sortid>100/101</sortid><title>%s</title><thumb>t.png</thumb><property>'
            '<audioinfo filename="sound.wav" duration="300000"/></property></item></data>\n'
            % (item_id, item_id)).encode()


def pack(name, item_id, folder):
    with zipfile.ZipFile(os.path.join(out, name), 'w', zipfile.ZIP_STORED) as z:
        z.writestr(folder + '/config.xml', item_xml(item_id))
        z.writestr(folder + '/sound.wav', b'RIFF' + b'\0' * 64)
        z.writestr(folder + '/blob.bin', bytes(range(256)) * 2048)


for item_id in sys.argv[2:]:
    pack(item_id + '.zip', item_id, item_id)
pack('wrongid.zip', 'someone.else', 'wrongid')
with zipfile.ZipFile(os.path.join(out, 'hostile.zip'), 'w') as z:
    z.writestr('fine/config.xml', item_xml('hostile'))
    z.writestr('../../escaped.txt', b'out')
