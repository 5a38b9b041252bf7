#!/usr/bin/env python3
"""Writes the archives of the download tests into the given folder: a good pack and hostile ones."""
import os
import stat
import sys
import zipfile

out = sys.argv[1]
outside = sys.argv[2]  # an absolute path no entry may reach


def make(name, entries):
    with zipfile.ZipFile(os.path.join(out, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for entry in entries:
            entry(z)


def data(name, payload, compress=zipfile.ZIP_DEFLATED):
    return lambda z: z.writestr(zipfile.ZipInfo(name, (2020, 5, 17, 10, 20, 30)), payload, compress)


def folder(name):
    return lambda z: z.writestr(zipfile.ZipInfo(name), b'')


def link(name, target):
    def write(z):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        z.writestr(info, target)
    return write


random_part = os.urandom(1536 * 1024)
make('good.zip', [folder('pack/'), data('pack/readme.txt', b'hello pack\n'),
                  data('pack/deep/er/blob.bin', random_part, zipfile.ZIP_STORED), data('top.txt', b'top')])
first = data('first.txt', b'kept only when all is well')
make('dotdot.zip', [first, data('../escaped.txt', b'out')])
make('absolute.zip', [first, data(outside, b'out')])
make('link.zip', [first, link('pack/link', outside), data('pack/link/../after.txt', b'x')])
make('bomb.zip', [first, data('zeros.bin', b'\0' * (64 * 1024 * 1024))])
# Each entry below the single-entry ratio check, together far above the ratio.
make('spread.zip', [first] + [data('zeros%d.bin' % i, b'\0' * (15 * 1024 * 1024)) for i in range(4)])
# A name longer than a file name may be: refused, never cut short to some other name.
make('longname.zip', [first, data('n' * 300, b'long')])
with zipfile.ZipFile(os.path.join(out, 'many.zip'), 'w', zipfile.ZIP_STORED) as z:
    for i in range(100000):
        z.writestr('f/%d' % i, b'')
