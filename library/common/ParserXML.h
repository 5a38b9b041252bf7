#pragma once

#include <QString>

class QByteArray;
class QDomDocument;

// Writing of the program's small XML files (settings, lists, library configuration).
class ParserXML
{
public:
    // Writes the document as UTF-8 with an indent of 4 into a new file beside the target, flushes it to disk and
    // renames it over the target, so that a reader or a crash never meets a half-written file. False (and the
    // target untouched) when it cannot be written. Attributes go out sorted by name and every text through
    // xmlSafe, so the same document always gives the same bytes and a file that can be read back.
    static bool writeOperateXml(const QString &path, const QDomDocument &document);
    // The same for a document its caller has already turned into text.
    static bool writeOperateXml(const QString &path, const QByteArray &xml);
    // The text without the characters XML 1.0 cannot hold (most control characters, lone surrogates, U+FFFE/F).
    static QString xmlSafe(const QString &text);
};
