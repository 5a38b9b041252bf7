#pragma once

#include <QString>

class QByteArray;
class QDomDocument;
class QXmlStreamReader;

// Reading and writing of the program's XML files (settings, lists, library configuration, projects). Every reader
// goes through checkXml or parseXml (a stream reader through XmlTokenGuard), so that no file can nest deep enough to
// overflow a parser that recurses once per level, and every file through readFileBytes, so that none is larger than
// kMaxFileBytes.
class ParserXML
{
public:
    // Elements nested deeper than this are refused. Our files stay far below it (a combined clip inside a combined
    // clip in a project adds a handful of levels).
    static constexpr int kMaxNesting = 400;
    // Files larger than this are refused before they are read: the DOM of a file this size takes gigabytes.
    static constexpr qint64 kMaxFileBytes = 256ll * 1024 * 1024;

    // True when the text is well-formed XML with no document type declaration (our files never carry one, so no
    // entity of a file is ever expanded) and no element nested deeper than kMaxNesting. Otherwise false, with the
    // reason in words ("nests its elements more than 400 levels deep") in why. Runs in constant stack space.
    static bool checkXml(const QByteArray &bytes, QString *why = nullptr);
    // The same guard for a reader that takes what comes before damage: false only for a document type declaration
    // or a nesting too deep met before the text stops being XML.
    static bool checkNesting(const QByteArray &bytes, QString *why = nullptr);
    // checkXml, then the DOM parse (no namespace processing). False, with the reason in why, for a refused text;
    // the document is then left empty.
    static bool parseXml(const QByteArray &bytes, QDomDocument &document, QString *why = nullptr);
    // The whole file through parseXml; also refused: a file that cannot be opened and one above kMaxFileBytes.
    // The reason names the file ("The file <path> nests its elements more than 400 levels deep.").
    static bool readXmlFile(const QString &path, QDomDocument &document, QString *why = nullptr);
    // The bytes of a file for a reader of its own; no bytes, and the reason naming the file, when it cannot be
    // opened or is larger than kMaxFileBytes.
    enum FileRead { ReadDone, NotOpened, TooLarge };
    static FileRead readFileBytes(const QString &path, QByteArray &bytes, QString *why = nullptr);
    // A file the program writes itself (settings, lists), with the guards of readXmlFile. An empty file (or only
    // white space) is a document with the root "ROOTITEM". A file refused for what it holds (not well-formed, too
    // deep, too large, a document type, no root) is set aside with setAsideDamagedFile, which notes it for the
    // user, and the document gets that root as well. False, with the document untouched, when the file cannot be
    // opened (one that is there is noted for the user too), and when a damaged file cannot be set aside: the
    // caller must then never write over it.
    static bool readOwnXmlFile(const QString &path, QDomDocument &document);

    // Writes the document as UTF-8 with an indent of 4 a level (none added past kMaxIndentLevels) into a new file beside the target, flushes it to disk and
    // renames it over the target, so that a reader or a crash never meets a half-written file. False (and the
    // target untouched) when it cannot be written. Attributes go out sorted by name and every text through
    // xmlSafe, so the same document always gives the same bytes and a file that can be read back.
    // Refused: a text larger than kMaxFileBytes, which no reader would take back. Why it failed, in words, goes to
    // why when given (the system's reason last: "... : No space left on device").
    static bool writeOperateXml(const QString &path, const QDomDocument &document, QString *why = nullptr);
    // The same for a document its caller has already turned into text.
    static bool writeOperateXml(const QString &path, const QByteArray &xml, QString *why = nullptr);
    // The bytes writeOperateXml writes for the document.
    static QByteArray xmlText(const QDomDocument &document);
    // The text without the characters XML 1.0 cannot hold (most control characters, lone surrogates, U+FFFE/F).
    static QString xmlSafe(const QString &text);

    // Deeper elements are written at this indent: kept unknown content cannot make the file grow with the square of
    // its depth.
    static constexpr int kMaxIndentLevels = 32;

private:
    static bool scanXml(const QByteArray &bytes, QString *why, bool wellFormed);
    // readFileBytes with the reason not naming the file.
    static FileRead readCapped(const QString &path, QByteArray &bytes, QString *why);
};

// The guard of checkXml for a reader that walks a stream itself: hand it every token. False, with the reason in
// why, at a document type declaration or an element nested deeper than ParserXML::kMaxNesting; the reader must
// then stop.
class XmlTokenGuard
{
public:
    bool admit(const QXmlStreamReader &reader, QString *why = nullptr);
    int depth() const { return m_depth; }

private:
    int m_depth = 0;
};
