// The property-list reader: files written by Python's plistlib, the rules of both forms, and hostile input.
#include "export/plist/Plist.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

// A compact, order-stable text of a value tree; the Python side below prints the same form.
std::string describe(const boost::any &value)
{
    // The pointer form of any_cast yields null unless the stored type matches exactly, so a value
    // held as plain int instead of int64_t falls through to the "?" at the end.
    if (const auto *s = boost::any_cast<std::string>(&value))
        return "s\"" + *s + "\"";
    if (const auto *i = boost::any_cast<int64_t>(&value))
        return "i" + std::to_string(*i);
    if (const auto *r = boost::any_cast<double>(&value)) {
        char text[40];
        // Seventeen significant digits tell any two doubles apart, and the script formats its
        // floats with the same pattern, so equal text means equal values.
        std::snprintf(text, sizeof text, "r%.17g", *r);
        return text;
    }
    if (const auto *b = boost::any_cast<bool>(&value))
        return *b ? "true" : "false";
    if (const auto *d = boost::any_cast<PlistDate>(&value))
        return "d" + std::to_string(d->seconds);
    if (const auto *data = boost::any_cast<PlistData>(&value))
        return "x" + QByteArray(data->data(), int(data->size())).toHex().toStdString();
    if (const auto *array = boost::any_cast<PlistArray>(&value)) {
        std::string out = "[";
        for (size_t k = 0; k < array->size(); ++k)
            out += (k ? "," : "") + describe((*array)[k]);
        return out + "]";
    }
    if (const auto *dict = boost::any_cast<PlistDictionary>(&value)) {
        std::string out = "{";
        bool first = true;
        // Keys are printed in the dictionary's own order. The script sorts its keys by their UTF-8
        // bytes, so the two texts agree only if iteration here follows the same byte order.
        for (const auto &entry : *dict) {
            out += (first ? "" : ",") + entry.first + "=" + describe(entry.second);
            first = false;
        }
        return out + "}";
    }
    // An empty value or a type the reader should not store ends here. The script never prints a
    // bare "?", so such a value shows up as a mismatch.
    return "?";
}

// Reads into a fresh dictionary and lets exceptions through, so callers choose whether an error is
// expected. The size is passed along because binary data contains zero bytes.
PlistDictionary readBytes(const QByteArray &bytes)
{
    PlistDictionary dict;
    Plist::readBytes(bytes.constData(), bytes.size(), dict);
    return dict;
}

// The message of the std::runtime_error the bytes raise; empty when they read.
QString readError(const QByteArray &bytes)
{
    // Only std::runtime_error is turned into text. Another kind of exception leaves this function
    // and fails the running test, so the error tables also pin down the exception type.
    try {
        readBytes(bytes);
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// Fills from the last byte backwards and stops once the value is used up, leaving leading zeros.
// For example, 300 at width 2 gives 01 2c. A width too small drops the high-order bytes, and width
// 0 gives an empty array, which the rows with size 0 rely on.
QByteArray bigEndian(quint64 value, int width)
{
    QByteArray out(width, '\0');
    for (int k = width - 1; k >= 0 && value; --k, value >>= 8)
        out[k] = char(value & 0xFF);
    return out;
}

// Puts a zero byte after each character, which is valid UTF-16 only for ASCII input. No byte-order
// mark is added, so callers prepend their own.
QByteArray utf16le(const char *ascii)
{
    QByteArray out;
    for (; *ascii; ++ascii)
        out += QByteArray(1, *ascii) + QByteArray(1, '\0');
    return out;
}

// Binary data of the given objects, object 0 first.
QByteArray bplist(const QList<QByteArray> &objects, int offsetSize = 1, int refSize = 1, quint64 topObject = 0)
{
    // The layout is the 8-byte magic, the objects, the offset table and a 32-byte trailer. Offsets
    // count from the start of the data, so object 0 is always at 8. With one-byte offsets the
    // objects must end before byte 256, or the table entries are cut.
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets << quint64(out.size());
        out += object;
    }
    const quint64 tableOffset = quint64(out.size());
    for (quint64 offset : offsets)
        out += bigEndian(offset, offsetSize);
    // The trailer is six zero bytes, the two size bytes and three 8-byte numbers: 6 + 2 + 24 = 32.
    // Tests that patch bytes counted from the end depend on this size.
    out += QByteArray(6, '\0');
    out += char(offsetSize);
    out += char(refSize);
    out += bigEndian(quint64(objects.size()), 8);
    out += bigEndian(topObject, 8);
    out += bigEndian(tableOffset, 8);
    return out;
}

// {"v": value}, where value is object 2 and may refer to further objects from 3 on.
QByteArray wrapV(const QByteArray &value, const QList<QByteArray> &more = {})
{
    // d1 is a dictionary with one entry, 01 the reference to its key and 02 the one to its value.
    // Object 1 is 51 76, an ASCII string of length one. The first element of more therefore
    // becomes object 3.
    return bplist(QList<QByteArray>{QByteArray::fromHex("d10102"), QByteArray("\x51v", 2), value} + more);
}

// The value is pasted in without escaping, so a caller can pass broken markup or close the value
// and add further key and value pairs.
QByteArray xmlV(const QByteArray &valueXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>v</key>" + valueXml
        + "</dict></plist>";
}

// Writes one tree in three encodings, plus its description as the expected text. describe tests
// bool before int because Python's bool is a subclass of int, and timegm takes the zoneless
// datetimes as UTC. The declared encoding is rewritten before the UTF-16 step so that it agrees
// with the bytes, and Python's "utf-16" codec adds the byte-order mark.
const char *pythonWriter = R"PY(
import calendar, datetime, plistlib, sys
out = sys.argv[1]
root = {
    "string": "plain", "empty": "", "unicode": "Gr\u00fc\u00dfe, \u6771\u4eac \U0001F3AC", "markup": "a & b <c>",
    "Schl\u00fcssel": "non-ASCII key", "long": "x" * 300,
    "int_small": 7, "int_zero": 0, "int_negative": -12, "int_wide": 2**40 + 5, "int_max": 2**63 - 1,
    "int_min": -2**63, "int_u32": 4294967295,
    "real": 3.25, "real_negative": -0.0005, "real_large": 1.5e300,
    "yes": True, "no": False,
    "date_epoch": datetime.datetime(2001, 1, 1), "date": datetime.datetime(2023, 6, 15, 12, 30, 45),
    "date_old": datetime.datetime(1960, 2, 29, 23, 59, 59),
    "data": b"\x00\x01\xfe\xffABC", "data_empty": b"", "data_long": bytes(range(256)) * 3,
    "array": [1, "two", 3.0, [True, {"deep": [b"x"]}], {}], "array_empty": [],
    "nested": {"a": {"b": {"c": [1, 2, {"d": "e"}]}}},
    "many": list(range(-5, 300, 7)),
}
def describe(v):
    if isinstance(v, bool): return "true" if v else "false"
    if isinstance(v, int): return "i%d" % v
    if isinstance(v, float): return "r%.17g" % v
    if isinstance(v, str): return 's"%s"' % v
    if isinstance(v, bytes): return "x" + v.hex()
    if isinstance(v, datetime.datetime): return "d%d" % calendar.timegm(v.timetuple())
    if isinstance(v, list): return "[" + ",".join(describe(x) for x in v) + "]"
    keys = sorted(v, key=lambda k: k.encode("utf-8"))
    return "{" + ",".join(k + "=" + describe(v[k]) for k in keys) + "}"
xml = plistlib.dumps(root, fmt=plistlib.FMT_XML)
open(out + "/tree.xml", "wb").write(xml)
open(out + "/tree.bin", "wb").write(plistlib.dumps(root, fmt=plistlib.FMT_BINARY))
utf16 = xml.decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16")
open(out + "/tree-utf16.xml", "wb").write(utf16)
open(out + "/expected.txt", "wb").write(describe(root).encode("utf-8"))
)PY";

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its partner, which then runs once per row. The test writer's output is made once in
// initTestCase and shared through m_dir.
class TestPlist : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by name before the others, and a failure in it keeps them from
    // running.
    void initTestCase();

    void filesOfAnotherWriterReadToTheSameTree_data();
    void filesOfAnotherWriterReadToTheSameTree();
    void truncatedBinaryFilesFail();

    void readFileAndStream();
    void failureLeavesOutputUntouched_data();
    void failureLeavesOutputUntouched();

    void xmlValues_data();
    void xmlValues();
    void xmlErrors_data();
    void xmlErrors();
    void base64_data();
    void base64();

    void binaryValues_data();
    void binaryValues();
    void binaryErrors_data();
    void binaryErrors();
    void deepNestingIsRefused();

    void dates();

private:
    // Holds the script's output and the small files of readFileAndStream. The directory is deleted
    // with the test object, so nothing has to clean up by hand.
    QTemporaryDir m_dir;
};

void TestPlist::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess python;
    python.start("python3", {"-c", pythonWriter, m_dir.path()});
    // This is false both when python3 can't be started and when it runs past 30 seconds, so a
    // machine without Python fails the suite instead of skipping it.
    QVERIFY(python.waitForFinished(30000));
    // The script's error output becomes the failure message, so a Python traceback is visible in
    // the test log.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

void TestPlist::filesOfAnotherWriterReadToTheSameTree_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xml") << "tree.xml";
    QTest::newRow("binary") << "tree.bin";
    QTest::newRow("xml in utf-16") << "tree-utf16.xml";
}

void TestPlist::filesOfAnotherWriterReadToTheSameTree()
{
    // Each row reads a different encoding but is held against the same expected.txt, so the three
    // forms must also agree with one another.
    QFETCH(QString, file);
    QFile expectedFile(m_dir.filePath("expected.txt"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    const std::string expected = expectedFile.readAll().toStdString();

    PlistDictionary dict;
    Plist::readFile(m_dir.filePath(file).toStdString(), dict);
    QCOMPARE(QString::fromStdString(describe(dict)), QString::fromStdString(expected));
    // Spot checks that the text form cannot hide.
    QCOMPARE(boost::any_cast<int64_t>(dict.at("int_min")), std::numeric_limits<int64_t>::min());
    // The literal is split after \x9f because a hex escape takes as many hex digits as follow, and
    // the next letter, e, is one.
    QCOMPARE(boost::any_cast<std::string>(dict.at("unicode")), std::string("Gr\xc3\xbc\xc3\x9f" "e, \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xac"));
    // From 1970 to 2001 there are 31 years with 8 leap days, 11323 days in all, and 11323 * 86400
    // = 978307200. Binary dates count from 2001, while PlistDate counts from 1970.
    QCOMPARE(boost::any_cast<PlistDate>(dict.at("date_epoch")).seconds, int64_t(978307200));
}

void TestPlist::truncatedBinaryFilesFail()
{
    QFile file(m_dir.filePath("tree.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    int failures = 0;
    // Tries each proper prefix from one byte up to all but the last byte. Shortening shifts the
    // trailer, which sits at the end, so the reader takes other bytes for its sizes and offsets.
    for (int length = 1; length < whole.size(); ++length) {
        try {
            readBytes(whole.left(length));
        } catch (const std::exception &) {
            // Counting failures instead of stopping at the first lets the final comparison show
            // how many prefixes were wrongly accepted. The messages differ by length and are not
            // checked.
            ++failures;
        }
    }
    QCOMPARE(failures, whole.size() - 1);
}

void TestPlist::readFileAndStream()
{
    const QByteArray xml = xmlV("<string>ok</string>");
    // Non-ASCII file name.
    const QString path = m_dir.filePath(QString::fromUtf8("f\xc3\xbcr-\xe5\x90\x8d.plist"));
    {
        // The inner block destroys the QFile, which flushes and closes it before readFile opens
        // the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    PlistDictionary dict;
    Plist::readFile(path.toStdString(), dict);
    QCOMPARE(describe(dict), std::string("{v=s\"ok\"}"));

    PlistDictionary untouched {{"keep", std::string("me")}};
    // An empty path is neither an error nor a read: the call returns and leaves the dictionary as
    // it was.
    Plist::readFile("", untouched);
    QCOMPARE(untouched.size(), size_t(1));

    // Works like readError, but for a path. An empty result means that the file was read.
    const auto errorOf = [&](const std::string &p) -> QString {
        try {
            PlistDictionary d;
            Plist::readFile(p, d);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    const std::string missing = m_dir.filePath("missing.plist").toStdString();
    QCOMPARE(errorOf(missing), QString::fromStdString("Can't open file: " + missing));
    // A directory must give the same message as a missing file, even on platforms where opening
    // one as a stream appears to succeed.
    QCOMPARE(errorOf(m_dir.path().toStdString()), QString::fromStdString("Can't open file: " + m_dir.path().toStdString()));
    const QString empty = m_dir.filePath("empty.plist");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    QCOMPARE(errorOf(empty.toStdString()), QString("Can't read zero length data"));

    // A stream that was read from before is still read whole, from its first byte.
    std::istringstream stream(xml.toStdString());
    stream.seekg(20);
    PlistDictionary fromStream;
    Plist::readStream(stream, fromStream);
    QCOMPARE(describe(fromStream), std::string("{v=s\"ok\"}"));
}

void TestPlist::failureLeavesOutputUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("top value is an array") << QByteArray("<plist><array><string>a</string></array></plist>");
    // 52 is an ASCII string of two characters. It is object 0, so it takes the place of the top
    // dictionary.
    QTest::newRow("binary top value is a string") << bplist({QByteArray("\x52hi", 3)});
    QTest::newRow("reading error") << QByteArray("<plist><dict><key>a</key></dict></plist>");
}

void TestPlist::failureLeavesOutputUntouched()
{
    QFETCH(QByteArray, bytes);
    PlistDictionary dict {{"keep", int64_t(1)}};
    // The dictionary starts with an entry so that the next check notices both a cleared output and
    // one that is partly filled before the failure.
    QVERIFY_EXCEPTION_THROWN(Plist::readBytes(bytes.constData(), bytes.size(), dict), std::exception);
    QCOMPARE(describe(dict), std::string("{keep=i1}"));
}

void TestPlist::xmlValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");
    QTest::newRow("empty string") << xmlV("<string></string>") << "{v=s\"\"}";
    QTest::newRow("self-closed string") << xmlV("<string/>") << "{v=s\"\"}";
    QTest::newRow("entity") << xmlV("<string>a &amp; b &#x263A;</string>") << "{v=s\"a & b \u263A\"}";
    QTest::newRow("character data") << xmlV("<string><![CDATA[<x>]]></string>") << "{v=s\"<x>\"}";
    // Digits are read up to the first other character and the rest is ignored; with no digits at
    // all the result is 0, not an error.
    QTest::newRow("integer with trailing letters") << xmlV("<integer>-12abc</integer>") << "{v=i-12}";
    QTest::newRow("integer with blanks") << xmlV("<integer> +42</integer>") << "{v=i42}";
    QTest::newRow("integer without digits") << xmlV("<integer>abc</integer>") << "{v=i0}";
    QTest::newRow("integer beyond 32 bits") << xmlV("<integer>4294967296</integer>") << "{v=i4294967296}";
    // The result stops at 2^63 - 1 instead of wrapping round.
    QTest::newRow("integer beyond 64 bits saturates") << xmlV("<integer>99999999999999999999</integer>")
                                                      << "{v=i9223372036854775807}";
    QTest::newRow("real") << xmlV("<real>2.5e3</real>") << "{v=r2500}";
    QTest::newRow("real garbage") << xmlV("<real>x</real>") << "{v=r0}";
    QTest::newRow("booleans") << xmlV("<array><true/><false/></array>") << "{v=[true,false]}";
    // Line breaks and indentation inside the element don't count: QUJD gives ABC and REVG gives
    // DEF, 41 to 46 in hex.
    QTest::newRow("data") << xmlV("<data>QUJD\n  REVG</data>") << "{v=x414243444546}";
    QTest::newRow("date") << xmlV("<date>2001-01-01T00:00:00Z</date>") << "{v=d978307200}";
    // The inserted text closes the first pair and opens a second with the same key, so the
    // dictionary holds v twice in the source and once in the result.
    QTest::newRow("repeated key keeps the last") << xmlV("<string>a</string><key>v</key><string>b</string>")
                                                 << "{v=s\"b\"}";
    QTest::newRow("empty containers") << xmlV("<array><dict/><array/></array>") << "{v=[{},[]]}";
    QTest::newRow("comments are skipped") << xmlV("<array><!-- c --><integer>1</integer></array>") << "{v=[i1]}";
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf") + xmlV("<true/>") << "{v=true}";
    // An XML parser delivers this as three separate text nodes. Taking only the first would give
    // "x".
    QTest::newRow("text split by character data") << xmlV("<string>x<![CDATA[<y>]]>z</string>") << "{v=s\"x<y>z\"}";
    QTest::newRow("text split by a comment") << xmlV("<string>a<!-- c -->b<?pi x?>c</string>") << "{v=s\"abc\"}";
    QTest::newRow("key split by a comment") << QByteArray("<plist><dict><key>v<!-- c -->w</key><true/></dict></plist>")
                                            << "{vw=true}";
    QTest::newRow("string of blanks") << xmlV("<string>  </string>") << "{v=s\"  \"}";
    QTest::newRow("hexadecimal integer") << xmlV("<integer>0x1F</integer>") << "{v=i31}";
    // The sign comes before the prefix, and both the X and the digits may be in either case: -0XfF
    // is -255.
    QTest::newRow("signed upper-case hexadecimal") << xmlV("<integer> -0XfF</integer>") << "{v=i-255}";
    // One followed by sixteen F digits needs 65 bits, so hexadecimal input is held at the same
    // upper limit as decimal.
    QTest::newRow("hexadecimal beyond 64 bits saturates") << xmlV("<integer>0x1FFFFFFFFFFFFFFFF</integer>")
                                                          << "{v=i9223372036854775807}";
    QTest::newRow("0x without digits") << xmlV("<integer>0x</integer>") << "{v=i0}";
    QTest::newRow("comment between key and value")
        << QByteArray("<plist><!-- top --><dict><key>v</key><!-- c --><integer>1</integer></dict></plist>") << "{v=i1}";
}

void TestPlist::xmlValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QCOMPARE(QString::fromStdString(describe(readBytes(bytes))), tree);
}

void TestPlist::xmlErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // The reader expects a plist element at the root. The message ends in a blank because no node
    // name follows it; the stray text in an array below ends the same way.
    QTest::newRow("no plist element") << QByteArray("<dict/>") << "Plist: XML unknown node type ";
    QTest::newRow("unknown element") << xmlV("<thing/>") << "Plist: XML unknown node type thing";
    QTest::newRow("text in an array") << xmlV("<array><true/>stray</array>") << "Plist: XML unknown node type ";
    QTest::newRow("value instead of key") << QByteArray("<plist><dict><string>a</string></dict></plist>")
                                          << "Plist: XML dictionary key expected but not found";
    QTest::newRow("dict ends after key") << QByteArray("<plist><dict><key>k</key></dict></plist>")
                                         << "Plist: XML dictionary value expected for key kbut not found";
    QTest::newRow("two keys") << QByteArray("<plist><dict><key>k</key><key>j</key><true/></dict></plist>")
                              << "Plist: XML dictionary value expected for key kbut found another key node";
    QTest::newRow("unbalanced") << QByteArray("<plist><dict><key>k</key><array></dict></plist>")
                                << "Plist: XML parsed with error Start-end tags mismatch";
    QTest::newRow("unclosed") << QByteArray("<plist><dict>") << "Plist: XML parsed with error Start-end tags mismatch";
    // c3 announces a two-byte sequence, but 28 is not a continuation byte.
    QTest::newRow("invalid utf-8") << xmlV("<string>\xc3\x28</string>") << "Plist: XML text is not validly encoded";
    // c0 af spells "/" in two bytes where one is enough, a form UTF-8 forbids.
    QTest::newRow("overlong utf-8") << xmlV("<string>\xc0\xaf</string>") << "Plist: XML text is not validly encoded";
    // ff fe marks little-endian order, so the bytes 00 d8 form the unit D800, a high surrogate
    // with no low one after it.
    QTest::newRow("lone surrogate in utf-16")
        << QByteArray::fromHex("fffe") + utf16le("<plist>") + QByteArray::fromHex("00d8") + utf16le("</plist>")
        << "Plist: XML text is not validly encoded";
    // The magic alone selects the binary form. The end of the XML is then taken for the trailer,
    // and its last eight bytes, "</plist>", become a huge table offset.
    QTest::newRow("binary magic followed by XML") << QByteArray("bplist00") + xmlV("<true/>")
                                                  << "Out of bounds getRange";
    QTest::newRow("array at the top") << QByteArray("<plist><array><true/></array></plist>")
                                      << "Plist: the top value is an array, a dictionary was expected";
    QTest::newRow("string at the top") << QByteArray("<plist><string>a</string></plist>")
                                       << "Plist: the top value is a string, a dictionary was expected";
}

void TestPlist::xmlErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // readError gives an empty text when the bytes are accepted, so a wrongly accepted input also
    // fails here.
    QCOMPARE(readError(bytes), error);
}

void TestPlist::base64_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("full group") << QByteArray("QUJD") << QByteArray("ABC");
    QTest::newRow("one pad") << QByteArray("QUI=") << QByteArray("AB");
    QTest::newRow("two pads") << QByteArray("QQ==") << QByteArray("A");
    // A last group that is neither complete nor padded adds nothing, although QUI alone holds
    // enough bits for two bytes.
    QTest::newRow("no padding, incomplete group") << QByteArray("QUI") << QByteArray();
    QTest::newRow("line breaks and junk") << QByteArray("QU\nJ\tD*") << QByteArray("ABC");
    // The first pad ends the decoding, so the valid group after it is not read.
    QTest::newRow("text after pad ignored") << QByteArray("QQ==QUJD") << QByteArray("A");
    QTest::newRow("pad first in group") << QByteArray("QUJD=QUJD") << QByteArray("ABC");
    // The characters + and / stand for 62 and 63. Their bits 111110 111111 111110 111111 regroup
    // into fb, ff and bf.
    QTest::newRow("all values") << QByteArray("+/+/") << QByteArray::fromHex("fbffbf");
}

void TestPlist::base64()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    const PlistData decoded = Plist::decodeBase64(text.toStdString());
    QCOMPARE(QByteArray(decoded.data(), int(decoded.size())), bytes);
}

void TestPlist::binaryValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");
    // The low half of an integer's marker is the power of two of its width: 10 is one byte, 13 is
    // eight. Widths below eight bytes are read as unsigned, so ff is 255 and not -1.
    QTest::newRow("1-byte integer is unsigned") << wrapV(QByteArray::fromHex("10ff")) << "{v=i255}";
    QTest::newRow("2-byte integer is unsigned") << wrapV(QByteArray::fromHex("11fffe")) << "{v=i65534}";
    QTest::newRow("4-byte integer is unsigned") << wrapV(QByteArray::fromHex("12ffffffff")) << "{v=i4294967295}";
    QTest::newRow("8-byte integer is signed") << wrapV(QByteArray::fromHex("13ffffffffffffffff")) << "{v=i-1}";
    QTest::newRow("16-byte integer keeps the low half")
        << wrapV(QByteArray::fromHex("1400000000000000010000000000000005")) << "{v=i5}";
    QTest::newRow("4-byte real") << wrapV(QByteArray::fromHex("2240200000")) << "{v=r2.5}";
    QTest::newRow("8-byte real") << wrapV(QByteArray::fromHex("23c004000000000000")) << "{v=r-2.5}";
    QTest::newRow("date 0") << wrapV(QByteArray::fromHex("330000000000000000")) << "{v=d978307200}";
    // The bytes hold -978307200.5 seconds from 2001, half a second before 1970. Dropping the
    // fraction toward zero gives 0, where rounding down would give -1.
    QTest::newRow("date truncated toward zero") << wrapV(QByteArray::fromHex("33c1cd27e440400000")) << "{v=d0}";
    QTest::newRow("booleans") << wrapV(QByteArray::fromHex("a20304"), {QByteArray::fromHex("09"), QByteArray::fromHex("08")})
                              << "{v=[true,false]}";
    // A low half of f means that the count follows as an integer object. Here 10 14 is a one-byte
    // integer, 20, and the characters come after it.
    QTest::newRow("long string with count object")
        << wrapV(QByteArray::fromHex("5f1014") + QByteArray("abcdefghijklmnopqrst")) << "{v=s\"abcdefghijklmnopqrst\"}";
    QTest::newRow("empty data") << wrapV(QByteArray::fromHex("40")) << "{v=x}";
    // The count is in 16-bit units, not characters: 63 covers 00e9 and the surrogate pair d83c
    // dfac, which make two characters.
    QTest::newRow("utf-16 string") << wrapV(QByteArray::fromHex("6300e9d83cdfac")) << "{v=s\"\u00e9\U0001F3AC\"}";
    // Both elements refer to object 3. Meeting an object again is an error only while it is still
    // being read, so sharing must not be reported as a cycle.
    QTest::newRow("shared value") << wrapV(QByteArray::fromHex("a20303"), {QByteArray::fromHex("1007")})
                                  << "{v=[i7,i7]}";
    // A dictionary lists its key references first and its value references after them: keys 1 and
    // 1, values 2 and 3. The second pair wins, giving 2.
    QTest::newRow("repeated key keeps the last")
        << bplist({QByteArray::fromHex("d201010203"), QByteArray("\x51k", 2), QByteArray::fromHex("1001"),
                   QByteArray::fromHex("1002")})
        << "{k=i2}";
    // The trailer names object 1, the value true, but reading starts at object 0, the empty
    // dictionary.
    QTest::newRow("top-object field is ignored")
        << bplist({QByteArray::fromHex("d0"), QByteArray::fromHex("09")}, 1, 1, 1) << "{}";
    // Of references wider than four bytes the low-order four count.
    QTest::newRow("wide offsets and references")
        << bplist({QByteArray::fromHex("d1ffffffff000000010000000000000002"), QByteArray("\x51v", 2),
                   QByteArray::fromHex("09")},
                  8, 8)
        << "{v=true}";
}

void TestPlist::binaryValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QCOMPARE(QString::fromStdString(describe(readBytes(bytes))), tree);
}

void TestPlist::binaryErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("null") << wrapV(QByteArray::fromHex("00")) << "Plist: null byte encountered, unsure how to parse";
    QTest::newRow("fill") << wrapV(QByteArray::fromHex("0f")) << "Plist: fill byte encountered, unsure how to parse";
    QTest::newRow("unknown header") << wrapV(QByteArray::fromHex("05")) << "Plist: unknown header \x05";
    QTest::newRow("uid") << wrapV(QByteArray::fromHex("8001")) << "This type is not supported";
    QTest::newRow("set") << wrapV(QByteArray::fromHex("c0")) << "This type is not supported";
    QTest::newRow("marker 0xe0") << wrapV(QByteArray::fromHex("e0")) << "This type is not supported";
    QTest::newRow("integer key")
        << bplist({QByteArray::fromHex("d10102"), QByteArray::fromHex("1001"), QByteArray::fromHex("09")})
        << "Error parsing dictionary.  Key can't be parsed as a string";
    QTest::newRow("lone surrogate") << wrapV(QByteArray::fromHex("61d800")) << "Plist: invalid UTF-16 string";
    QTest::newRow("unpaired low surrogate") << wrapV(QByteArray::fromHex("62dc000041")) << "Plist: invalid UTF-16 string";
    QTest::newRow("real of 2 bytes") << wrapV(QByteArray::fromHex("210000")) << "Plist: unsupported real width";
    QTest::newRow("date not a number") << wrapV(QByteArray::fromHex("337ff8000000000000")) << "Plist: date out of range";
    // These 28 bytes can't hold the 8-byte magic and the 32-byte trailer.
    QTest::newRow("too short") << QByteArray("bplist00") + QByteArray(20, '\0') << "Plist: binary data too short";
    QTest::newRow("offset size 0") << bplist({QByteArray::fromHex("d0")}, 0) << "Plist: invalid offset size";
    QTest::newRow("reference size 0") << bplist({QByteArray::fromHex("d0")}, 1, 0) << "Plist: invalid reference size";
    // Reading starts at object 0, which does not exist when the count is zero.
    QTest::newRow("no objects") << bplist({}) << "Plist: object reference out of range";

    QByteArray offsetOutside = wrapV(QByteArray::fromHex("09"));
    offsetOutside[offsetOutside.size() - 32 - 1] = char(0x7f); // last offset-table entry
    QTest::newRow("offset outside the object table") << offsetOutside << "Out of bounds getRange";
    QByteArray tableOutside = wrapV(QByteArray::fromHex("09"));
    // The trailer ends with the table offset, so setting its last two bytes moves the table to
    // 65535, far past the end.
    tableOutside[tableOutside.size() - 1] = char(0xff);
    tableOutside[tableOutside.size() - 2] = char(0xff);
    QTest::newRow("offset table outside the data") << tableOutside << "Out of bounds getRange";
    QByteArray incomplete = bplist({QByteArray::fromHex("d0"), QByteArray::fromHex("09")}, 2);
    // The trailer stays whole and still promises two entries of two bytes, but only three bytes of
    // table remain.
    incomplete.remove(incomplete.size() - 32 - 1, 1); // half of the last entry
    QTest::newRow("incomplete offset entry") << incomplete << "Out of bounds getRange";

    QTest::newRow("reference outside") << wrapV(QByteArray::fromHex("a109")) << "Plist: object reference out of range";
    QTest::newRow("array containing itself") << bplist({QByteArray::fromHex("a100")})
                                             << "Plist: object reference cycle";
    // Array 2 holds dictionary 3, whose value refers back to object 2. The cycle must be noticed
    // across different container kinds.
    QTest::newRow("cycle through a dictionary")
        << wrapV(QByteArray::fromHex("a103"), {QByteArray::fromHex("d10102")}) << "Plist: object reference cycle";
    // The count is 2^63 - 1, so the bounds check has to hold without overflowing and must come
    // before space is reserved for the elements.
    QTest::newRow("huge array count")
        << wrapV(QByteArray::fromHex("af137fffffffffffffff03")) << "Out of bounds getRange";
    // As a signed number this count is -256, which must not pass a check that only looks for
    // values that are too large.
    QTest::newRow("negative string count")
        << wrapV(QByteArray::fromHex("5f13ffffffffffffff00") + "abc") << "Out of bounds getRange";
    QTest::newRow("huge dictionary count")
        << wrapV(QByteArray::fromHex("df1240000000") + QByteArray::fromHex("0101")) << "Out of bounds getRange";
    // A low half of f would mean a width of 2^15 = 32768 bytes, which the data can't supply.
    QTest::newRow("absurd integer width") << wrapV(QByteArray::fromHex("1f01")) << "Out of bounds getRange";
    QTest::newRow("count object cut off") << wrapV(QByteArray::fromHex("5f")) << "Out of bounds getRange";
    // 5e asks for 14 characters and two are there. The offset table and trailer behind them would
    // supply the rest, so the limit has to be the start of the table, not the end of the data.
    QTest::newRow("string past the table") << wrapV(QByteArray::fromHex("5e") + "ab") << "Out of bounds getRange";

    // Forty arrays, each holding the next one twice: 2^40 values if expanded.
    QList<QByteArray> doubling {QByteArray::fromHex("d10102"), QByteArray("\x51v", 2)};
    // Object 2 + k refers twice to object 3 + k, so the last array, object 41, points at the true
    // value in object 42. There is no cycle and the depth is modest, so only a limit on the total
    // number of values read stops it.
    for (int k = 0; k < 40; ++k)
        doubling << QByteArray::fromHex("a2") + char(3 + k) + char(3 + k);
    doubling << QByteArray::fromHex("09");
    QTest::newRow("exponential sharing") << bplist(doubling) << "Plist: object graph too large";
}

void TestPlist::binaryErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QCOMPARE(readError(bytes), error);
}

void TestPlist::deepNestingIsRefused()
{
    QByteArray xml = "<plist>";
    // A reader that calls itself for each level without a limit would run out of stack here. The
    // top value is an array too, but the depth error has to come first.
    for (int k = 0; k < 100000; ++k)
        xml += "<array>";
    xml += "<true/>";
    for (int k = 0; k < 100000; ++k)
        xml += "</array>";
    xml += "</plist>";
    QCOMPARE(readError(xml), QString("Plist: nesting too deep"));

    // 4000 nested arrays, two-byte references.
    QList<QByteArray> chain;
    // Object k is an array holding only object k + 1. One-byte references end at 255, so a chain
    // this long needs two bytes, and the offsets, which reach about 12000, need them as well.
    for (int k = 0; k < 4000; ++k)
        chain << QByteArray::fromHex("a1") + bigEndian(quint64(k + 1), 2);
    chain << QByteArray::fromHex("09");
    QCOMPARE(readError(bplist(chain, 2, 2)), QString("Plist: nesting too deep"));

    // Just inside the limit still reads.
    QByteArray nested = "<plist><dict><key>v</key>";
    // Together with the dictionary around them, these arrays make MaxNestingDepth - 1 nested
    // containers.
    for (int k = 0; k < Plist::MaxNestingDepth - 2; ++k)
        nested += "<array>";
    for (int k = 0; k < Plist::MaxNestingDepth - 2; ++k)
        nested += "</array>";
    nested += "</dict></plist>";
    QCOMPARE(readError(nested), QString());
}

void TestPlist::dates()
{
    PlistDate date;
    // A default-constructed date holds the current time. Two seconds of leeway allow for the clock
    // ticking between the two readings.
    QVERIFY(std::llabs(date.seconds - int64_t(std::time(nullptr))) <= 2);
    date.setFromText("2001-01-01T00:00:00Z");
    QCOMPARE(date.seconds, int64_t(978307200));
    date.setFromText("1969-12-31T23:59:59Z");
    QCOMPARE(date.seconds, int64_t(-1));
    date.setFromText("2024-02-29T12:00:00Z");
    QCOMPARE(date.seconds, int64_t(1709208000));
    date.setFromText("2001-13-01T00:00:00Z"); // month 13 is January of the next year
    QCOMPARE(date.seconds, int64_t(1009843200));
    // Unreadable text resets the date to 0; it neither throws nor keeps the value set just before.
    date.setFromText("garbage");
    QCOMPARE(date.seconds, int64_t(0));

    // Local time follows the zone.
    const QByteArray savedZone = qgetenv("TZ");
    // EST5 is a POSIX zone five hours behind UTC without daylight saving, so the result does not
    // depend on the machine's zone data. The C library picks up the change through tzset.
    qputenv("TZ", "EST5");
    tzset();
    // With the last argument false the fields are local time. Midnight in this zone is 05:00 UTC,
    // hence the extra 5 * 3600 seconds; with true the same fields are UTC.
    date.set(1, 1, 2001, 0, 0, 0, false);
    QCOMPARE(date.seconds, int64_t(978307200 + 5 * 3600));
    date.set(1, 1, 2001, 0, 0, 0, true);
    QCOMPARE(date.seconds, int64_t(978307200));
    // A null array means that TZ was not set at all. Setting it to an empty text instead would not
    // restore that state, since the C library treats the two differently.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestPlist)
#include "tst_plist.moc"
