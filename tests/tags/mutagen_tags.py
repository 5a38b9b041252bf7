#!/usr/bin/python3
"""Independent reader and writer for the tag tests, built on mutagen.

    mutagen_tags.py read FORMAT FILE          prints the tags as JSON (picture as length and sha256); for WAV
                                              the RIFF INFO texts
    mutagen_tags.py read-many FORMAT FILE...  the same for each file, a line each
    mutagen_tags.py write FORMAT FILE PICTURE writes a fixed set of tags with a cover picture
"""
import base64
import hashlib
import json
import sys

from mutagen import apev2, asf, flac, id3, mp4, oggflac, oggvorbis
from mutagen._riff import RiffFile

TITLE = "Mütagen 標題 ✓"
ARTIST = "Ärtist"
ALBUM = "Albüm"
COMMENT = "Kommentär"


def first(v):
    if isinstance(v, list):
        v = v[0] if v else None
    return None if v is None else str(v)


def picture_info(data):
    return {"picture_len": len(data), "picture_sha": hashlib.sha256(data).hexdigest()} if data else {}


def read(fmt, path):
    out = {}
    if fmt in ("mp3", "aac"):
        t = id3.ID3(path)
        for key, frame in (("title", "TIT2"), ("artist", "TPE1"), ("album", "TALB"), ("genre", "TCON"),
                           ("track", "TRCK"), ("copyright", "TCOP"), ("year", "TYER")):
            if frame in t:
                out[key] = str(t[frame].text[0])
        for key, frame in (("album_artist", "TPE2"), ("composer", "TCOM"), ("disc", "TPOS")):
            if frame in t:
                out[key] = str(t[frame].text[0])
        if "TDRC" in t and "year" not in out:
            out["year"] = str(t["TDRC"].text[0])
        comms = t.getall("COMM")
        if comms:
            out["comment"] = str(comms[0].text[0])
        pics = t.getall("APIC")
        if pics:
            out.update(picture_info(pics[0].data))
    elif fmt == "ape":
        t = apev2.APEv2(path)
        for key, name in (("title", "Title"), ("artist", "Artist"), ("album", "Album"), ("genre", "Genre"),
                          ("track", "Track"), ("comment", "Comment"), ("copyright", "Copyright"), ("year", "Year")):
            if name in t:
                out[key] = str(t[name])
        if "Cover Art (Front)" in t:
            value = t["Cover Art (Front)"].value
            out.update(picture_info(value[value.index(b"\0") + 1:]))
    elif fmt == "m4a":
        t = mp4.MP4(path).tags or {}
        for key, name in (("title", "\xa9nam"), ("artist", "\xa9ART"), ("album", "\xa9alb"), ("genre", "\xa9gen"),
                          ("comment", "\xa9cmt"), ("copyright", "cprt"), ("year", "\xa9day")):
            if name in t:
                out[key] = first(t[name])
        for key, name in (("album_artist", "aART"), ("composer", "\xa9wrt"), ("grouping", "\xa9grp")):
            if name in t:
                out[key] = first(t[name])
        if "disk" in t:
            n, total = t["disk"][0]
            out["disc"] = "%d/%d" % (n, total) if total else str(n)
        if "\xa9cpy" in t:
            out["copyright"] = first(t["\xa9cpy"])
        if "trkn" in t:
            n, total = t["trkn"][0]
            out["track"] = "%d/%d" % (n, total) if total else str(n)
        if "covr" in t:
            out.update(picture_info(bytes(t["covr"][0])))
    elif fmt == "wma":
        t = asf.ASF(path).tags
        for key, name in (("title", "Title"), ("artist", "Author"), ("album", "WM/AlbumTitle"), ("genre", "WM/Genre"),
                          ("track", "WM/TrackNumber"), ("comment", "Description"), ("copyright", "Copyright"),
                          ("year", "WM/Year")):
            if name in t:
                out[key] = str(t[name][0])
        if "WM/Picture" in t:
            raw = t["WM/Picture"][0].value
            # type, length, MIME and description (UTF-16, NUL-terminated), data
            pos = 5
            for _ in range(2):
                while raw[pos:pos + 2] != b"\0\0":
                    pos += 2
                pos += 2
            out.update(picture_info(raw[pos:]))
    elif fmt in ("ogg", "flac", "oggflac"):
        f = {"ogg": oggvorbis.OggVorbis, "flac": flac.FLAC, "oggflac": oggflac.OggFLAC}[fmt](path)
        t = f.tags or {}
        for key, name in (("title", "title"), ("artist", "artist"), ("album", "album"), ("genre", "genre"),
                          ("track", "tracknumber"), ("comment", "comment"), ("copyright", "copyright"),
                          ("year", "date")):
            if name in t:
                out[key] = first(t[name])
        if fmt == "flac" and f.pictures:
            out.update(picture_info(f.pictures[0].data))
        elif "metadata_block_picture" in t:
            pic = flac.Picture(base64.b64decode(first(t["metadata_block_picture"])))
            out.update(picture_info(pic.data))
    elif fmt == "wav":
        # mutagen has no reader for the RIFF INFO list: walk it with its RIFF parser; texts are Windows-1252.
        with open(path, "rb") as fh:
            for chunk in RiffFile(fh).root.subchunks():
                if chunk.id != "LIST" or chunk.name != "INFO":
                    continue
                for sub in chunk.subchunks():
                    key = {"INAM": "title", "IART": "artist", "IPRD": "album", "IGNR": "genre", "ICRD": "year",
                           "ITRK": "track", "IPRT": "track", "ICMT": "comment", "ICOP": "copyright"}.get(sub.id)
                    if key and key not in out:
                        out[key] = sub.read().split(b"\0")[0].decode("cp1252", "replace")
    print(json.dumps(out, ensure_ascii=False))


def write(fmt, path, picture_path):
    data = open(picture_path, "rb").read()
    if fmt in ("mp3", "aac"):
        t = id3.ID3()
        t.add(id3.TIT2(encoding=3, text=TITLE))
        t.add(id3.TPE1(encoding=1, text=ARTIST))
        t.add(id3.TALB(encoding=3, text=ALBUM))
        t.add(id3.TRCK(encoding=3, text="4/12"))
        t.add(id3.COMM(encoding=3, lang="eng", desc="", text=COMMENT))
        t.add(id3.APIC(encoding=3, mime="image/png", type=3, desc="cover", data=data))
        t.save(path, v2_version=4)
    elif fmt == "ape":
        t = apev2.APEv2()
        t["Title"], t["Artist"], t["Album"], t["Track"], t["Comment"] = TITLE, ARTIST, ALBUM, "4/12", COMMENT
        t["Cover Art (Front)"] = apev2.APEValue(b"cover.png\0" + data, apev2.BINARY)
        t.save(path)
    elif fmt == "m4a":
        f = mp4.MP4(path)
        if f.tags is None:
            f.add_tags()
        f.tags["\xa9nam"], f.tags["\xa9ART"], f.tags["\xa9alb"] = [TITLE], [ARTIST], [ALBUM]
        f.tags["\xa9cmt"], f.tags["trkn"] = [COMMENT], [(4, 12)]
        f.tags["covr"] = [mp4.MP4Cover(data, mp4.MP4Cover.FORMAT_PNG)]
        f.save()
    elif fmt == "wma":
        f = asf.ASF(path)
        f.tags["Title"], f.tags["Author"], f.tags["WM/AlbumTitle"] = [TITLE], [ARTIST], [ALBUM]
        f.tags["Description"], f.tags["WM/TrackNumber"] = [COMMENT], ["4/12"]
        mime = "image/png".encode("utf-16-le") + b"\0\0"
        value = bytes([3]) + len(data).to_bytes(4, "little") + mime + b"\0\0" + data
        f.tags["WM/Picture"] = [asf.ASFByteArrayAttribute(value)]
        f.save()
    elif fmt in ("ogg", "flac", "oggflac"):
        f = {"ogg": oggvorbis.OggVorbis, "flac": flac.FLAC, "oggflac": oggflac.OggFLAC}[fmt](path)
        if f.tags is None:
            f.add_tags()
        f.tags["TITLE"], f.tags["ARTIST"], f.tags["ALBUM"] = TITLE, ARTIST, ALBUM
        f.tags["DESCRIPTION"], f.tags["TRACKNUMBER"] = COMMENT, "4/12"
        pic = flac.Picture()
        pic.type, pic.mime, pic.data = 3, "image/png", data
        if fmt == "flac":
            f.add_picture(pic)
        else:
            f.tags["METADATA_BLOCK_PICTURE"] = base64.b64encode(pic.write()).decode("ascii")
        f.save()


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "read-many":
        # A line for each file, in order, for one interpreter start; a file that cannot be read gives {} as "read"
        # gives nothing.
        for name in sys.argv[3:]:
            try:
                read(sys.argv[2], name)
            except Exception:
                print("{}")
    else:
        write(sys.argv[2], sys.argv[3], sys.argv[4])
