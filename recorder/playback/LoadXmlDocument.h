#pragma once

class QDomDocument;
class QString;

// Reads and parses an XML file of the recorder into the document. False, with the document untouched, when the
// file cannot be opened. A file that does not parse (or nests too deep, see ParserXML) is kept beside as
// "<name>.corrupt-<time>" (never deleted), no file takes its place, and the document gets the root "ROOTITEM"; a
// 0-byte file is an empty document with that root. True in these cases; false also for a damaged file that cannot be set aside (it is then
// never written over).
bool loadXmlDocument(const QString &path, QDomDocument &document);
