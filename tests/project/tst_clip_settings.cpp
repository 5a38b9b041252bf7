// The settings of clips, motions and transitions inside a project: the attribute forms of the three settings records
// and the motion record, the "MediaSettings" family of elements on real settings objects, and what a hand-edited or
// hostile file does to them.
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QThirdEffectManager.h"
#include "project/ClipSettingAttributes.h"
#include "project/QMediaSettingFile.h"
#include "tests/support/WorkTime.h"

#include <QDomDocument>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace clipsettings;

// Qt Test runs the private slots in the order of their declaration, with initTestCase first and
// cleanupTestCase last. A slot whose name ends in "_data" is not a test: it fills the table for
// the slot of the same name, which then runs once per row. Renaming one of a pair without the
// other leaves the test without its rows, and its QFETCH lines fail.
class TestClipSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void attributeForms_data();
    void attributeForms();
    void onlyChangesAreWritten();
    void writeAllWritesEveryField();
    void everyFieldSurvivesATripThroughText();
    void charactersXmlCannotHoldAreLeftOut();
    void equaliser_data();
    void equaliser();
    void equaliserListsAreWrittenWhenever();
    void doubleLists_data();
    void doubleLists();
    void settingsElementOnRealObjects();
    void everyKindSurvivesSaveOpenSave_data();
    void everyKindSurvivesSaveOpenSave();
    void settingsElementReadsOverTheCurrentValues();
    void effectValues();
    void motionAndTransitionSettings();
    void noSourceTouchesNothing();
};

namespace {

// The kinds travel through the data table as plain int, since a table column needs a type known to
// Qt's meta-type system. attributeForms() casts them back.
enum Record { Video, Audio, Text, Motion };

// The element becomes the document's root. The tests call this once per document and make any
// further elements with createElement(). The returned QDomElement is a handle to the shared node,
// so attributes set through it show up in the document.
QDomElement newElement(QDomDocument &document, const QString &tag = QStringLiteral("info"))
{
    QDomElement e = document.createElement(tag);
    document.appendChild(e);
    return e;
}

// The attributes of an element as "name=value" lines, sorted: a comparable picture of what was written.
QStringList attributes(const QDomElement &e)
{
    QStringList lines;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        lines << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    // The attribute map promises no order, so without sorting the comparisons with fixed lists
    // could fail at random.
    lines.sort();
    return lines;
}

// Reads the one attribute into a fresh record of the kind and writes the record back with every field: the text
// that the attribute has after one read.
QString afterRead(Record kind, const QString &name, const QString &text)
{
    QDomDocument d;
    QDomElement in = newElement(d);
    in.setAttribute(name, text);
    QDomElement out = d.createElement("out");
    switch (kind) {
    case Video: {
        QVideoSettingData r;
        readVideoAttributes(in, r);
        // The same record is passed as current and as initial, so no field differs and only the
        // last argument makes the writer put the fields down.
        writeVideoAttributes(out, r, r, true);
        break;
    }
    case Audio: {
        QAudioSettingData r;
        readAudioAttributes(in, r);
        writeAudioAttributes(out, r, r, true);
        break;
    }
    case Text: {
        QTextSettingData r;
        readTextAttributes(in, r);
        writeTextAttributes(out, r, r, true);
        break;
    }
    case Motion: {
        // The motion writer has no switch for writing everything, so the base has to differ from
        // whatever was read. A row that reads -1 into a time would match the base and come out as
        // "<absent>".
        QMotionSettingData r, base;
        base.nLoopCount = -12345; // every field differs from this base, so all are written
        base.bLoop = 7;
        base.startTime = base.duration = base.delay = -1;
        base.acceleration = -1;
        readMotionAttributes(in, r);
        writeMotionAttributes(out, r, base);
        break;
    }
    }
    // The fallback text keeps an attribute that was not written apart from one written empty.
    return out.attribute(name, "<absent>");
}

// Every stored field of the three records set away from its default, with values a careless form would lose:
// doubles without a short decimal form, negatives, UTF-8 beyond Latin-1, the extremes of 64-bit times.
void oddRecords(QVideoSettingData &v, QAudioSettingData &a, QTextSettingData &t)
{
    const double third = 1.0 / 3.0;
    v.alpha = 17;
    // The sum is 0.30000000000000004 in binary, so a form with fewer than 17 significant digits
    // would bring back 0.3, a different number.
    v.scale_x = 0.1 + 0.2;
    // A fixed number of decimals would turn this into 0; it needs an exponent form.
    v.scale_y = 1e-300;
    v.mix_mode = 3;
    v.bilateral_radius = third;
    v.bilateral_blur = 2.5;
    v.blur_variance = 7.0 / 9.0;
    v.sharpen = -0.75;
    v.brightness = 150;
    v.saturation = 0;
    v.contrast = 99;
    v.hue = -180.125;
    v.offset_y = -5;
    v.offset_u = 6;
    v.offset_v = -7;
    v.loop = true;
    v.append = false;
    v.mirror = true;
    v.vFlip = true;
    v.usealign = true;
    v.angle = -270;
    v.xpos = M_PI;
    v.ypos = -M_E;
    v.width = 0.123456789012345678;
    // The nearest double is the last one below 1, so rounding to 15 digits or fewer would give 1.
    v.height = 1.0 - 1e-16;
    v.align = 5;
    v.margin_h = 0.01;
    v.margin_v = 0.02;
    v.max_width = 1920;
    v.max_height = -1;
    v.mask_max_width = 640;
    v.mask_max_height = 480;
    v.mask_small = true;
    v.crop_float = true;
    v.cropf_left = 0.05;
    v.cropf_top = 0.06;
    v.cropf_width = 0.9;
    v.cropf_height = 0.8;
    v.start_time = qint64(1) << 40; // the latest time a file may give
    v.duration = 123456789012; // within the times a file may give (2^40 us)
    v.split_time = 1;
    v.split_duration = 2;
    // Stream indexes are written unsigned, so this -1 goes down as 4294967295 and must come back
    // as -1.
    v.image_progr_index = -1;
    v.image_video_index = 2;
    v.mask_progr_index = 3;
    v.mask_video_index = -2;
    v.stream_key = 77;
    v.mosaic = 12.5;
    v.overlayScaleW = 50;
    v.overlayScaleH = 200;
    v.balance_red = -10;
    v.balance_blue = 20;
    v.balance_green = -30;
    v.param_strength = 33.3;
    v.filterEffName = QString::fromUtf8("Sépia \xe2\x98\x85");
    v.filterEff_strength = 0.7;
    v.bReverse = true;
    v.reverseFilePath = QString::fromUtf8("/tmp/Grüße/日本.mp4");
    v.key_enable = true;
    v.key_auto = true;
    // The top bit is set, and colours are written as signed numbers: this one goes down as
    // -2146290602. A reader that took only unsigned text would lose it.
    v.key_color = 0x80123456u;
    v.key_threshold = -3;
    v.key_alpharange = 99;
    v.key_bAlphaChannel = true;
    v.bFreezeSign = true;
    v.freezeTime = 4000000;
    v.gestureAngle = -45;

    const double hz[3] = {31.25, 1000.0 / 7.0, 16000};
    const double db[3] = {-12.5, 0.1, 1.0 / 3.0};
    // Count, frequencies and gains are set together, which keeps both lists as long as the count
    // says.
    a.setEqualizer(3, hz, db);
    a.loop = true;
    a.volume = 250;
    a.bMute = true;
    a.den_mode = 1;
    a.den_param = -40;
    a.voc_mode = 2;
    a.voc_param = 250;
    a.rate = 150;
    a.eq_index = -1;
    a.bg_progr_index = 4;
    a.bg_audio_index = -1;
    a.bReverse = true;
    a.reverseFilePath = QString::fromUtf8("/tmp/Ä ö/x.wav");
    a.bFreezeSign = true;
    a.freezeTime = 9;
    a.fadeIn = -5;
    a.fadeOut = 1500000;
    a.stream_key = 3;
    a.bIsEnable = false;

    // Quotes, angle brackets and the ampersand need escaping inside an attribute. So does the line
    // break, because XML turns a raw one in an attribute value into a blank.
    t.text = QByteArray("Grüße aus Köln — 東京 \"quoted\" <tag> & line\nbreak");
    t.alpha = 128;
    t.scale_x = 0.1 + 0.7;
    t.scale_y = 250;
    t.xpos = -third;
    t.ypos = 2.0 / 3.0;
    t.topmost = false;
    t.asstype = 36;
    t.usealign = true;
    t.font_name = QString::fromUtf8("Noto Sans CJK 日本");
    t.font_file = QString::fromUtf8("/fonts/ß.ttf");
    t.text_size = 72;
    t.text_bold = t.text_italic = t.text_underline = t.text_strikeout = true;
    t.text_angle = -15;
    t.text_align = 9;
    t.text_color = 0xff00ff00u;
    t.outline_color = 0x12345678u;
    t.outline_blur = 4;
    t.outline_size = 1.75;
    t.shadow_color = 0xffffffffu;
    t.shadow_angle = -135;
    t.shadow_offset = 0.3;
    t.shadow_blur = 6;
    t.spacing_h = 0.0625;
    t.spacing_v = -0.5;
    t.margin_h = 1e-5;
    t.margin_v = 3e5;
    t.scale_wh = 99.999;
}

// A settings object made the way a clip gets one: by the creator, from a description.
std::unique_ptr<QBaseMediaSettings> settingsOf(const QBaseMediaInfo &info)
{
    // The kind alone decides which class is made. For a kind the creator does not make, the
    // pointer is null and is handed on as such, so callers check it before use. The media
    // description is applied before the effects are prepared from it.
    std::unique_ptr<QBaseMediaSettings> s(QMediaSettingCreator().create(info.mType));
    if (s) {
        s->initFromMediaInfo(info);
        s->prepareThirdEffects(info);
    }
    return s;
}

// Writes one source under the element name that the file object itself gives. The source is passed
// as void *, so the compiler cannot check that the object fits the file class: media settings go
// with QMediaSettingFile, motions and transitions with theirs. The source is set on each call, so
// one file object can serve several sources, even twice within one comparison. A failed write is
// not reported here but shows up in the text.
QString written(QMediaSettingFile &file, void *source)
{
    QDomDocument d;
    QDomElement e = newElement(d, file.elementName());
    file.setSourceData(source);
    file.writeXml(d, e);
    return d.toString(4);
}

} // namespace

void TestClipSettings::initTestCase()
{
    vlEngineInit(-1);
    // Decimal commas and grouping everywhere the program could take them from: nothing of it may reach the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestClipSettings::cleanupTestCase()
{
    // The default locale is global to the process. This sets the C locale, not whatever was the
    // default before the tests.
    QLocale::setDefault(QLocale::c());
}

// Each row holds a record kind, an attribute name, the text found in the file and the text written
// after one read. The pattern behind the rows: text that does not parse reads as 0, empty text
// leaves the field alone, and some fields are read or written signed and others unsigned.
void TestClipSettings::attributeForms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("angle") << int(Video) << "angle" << "90" << "90";
    // 4294967295 is 2^32 - 1, the unsigned form of -1, and comes back unchanged.
    QTest::newRow("unsigned -1") << int(Video) << "image_progr_index" << "4294967295" << "4294967295";
    // The index is parsed as unsigned, and a minus sign makes that fail, so the result is 0 and
    // not -1.
    QTest::newRow("signed -1 in unsigned form") << int(Video) << "image_progr_index" << "-1" << "0";
    // 2^32 is one more than 32 bits hold. It counts as unreadable and gives 0; it is not cut down
    // to its low bits or to the largest value.
    QTest::newRow("unsigned overflow") << int(Video) << "mix_mode" << "4294967296" << "0";
    QTest::newRow("letters in alpha") << int(Video) << "alpha" << "abc" << "0";
    QTest::newRow("letters after digits") << int(Video) << "angle" << "90deg" << "0";
    // Alpha takes a signed number but is written unsigned, so -1 changes its text once. The next
    // row shows that this second form is stable: saving again changes nothing more.
    QTest::newRow("alpha -1 read back as written") << int(Video) << "alpha" << "-1" << "4294967295";
    QTest::newRow("alpha in unsigned form") << int(Video) << "alpha" << "4294967295" << "4294967295";
    // Empty text is not the same as bad text: "abc" gives 0, but "" keeps the record's 255.
    QTest::newRow("empty alpha keeps") << int(Video) << "alpha" << "" << "255";
    // This is 0xFF00FF00 as a signed 32-bit number: 4278255360 - 4294967296 = -16711936.
    QTest::newRow("key colour default") << int(Video) << "key_color" << "-16711936" << "-16711936";
    QTest::newRow("flag any non-zero") << int(Video) << "vFlip" << "7" << "1";
    // A flag goes through number parsing as well, so a word such as "yes" is 0 and switches it
    // off.
    QTest::newRow("flag letters") << int(Video) << "append" << "yes" << "0";
    QTest::newRow("double exact") << int(Video) << "xpos" << "0.30000000000000004" << "0.30000000000000004";
    // The tests run under a German default locale, where "12,5" would be a number. The 0 shows
    // that reading does not follow that locale.
    QTest::newRow("double decimal comma") << int(Video) << "hue" << "12,5" << "0";
    // Infinities and not-a-number never get into a record from these attributes; they read as 0,
    // like the value that overflows two rows below.
    QTest::newRow("double nan") << int(Video) << "scale_x" << "nan" << "0";
    QTest::newRow("double inf") << int(Video) << "scale_y" << "inf" << "0";
    QTest::newRow("double overflow") << int(Video) << "sharpen" << "1e400" << "0";
    // Times read from a file are held to 2^40 microseconds (about 12 days).
    QTest::newRow("time max") << int(Video) << "start_time" << "9223372036854775807" << "1099511627776";
    // One more than a signed 64-bit number holds, so parsing fails and gives 0. The row above
    // parses first and is then lowered to 2^40 = 1099511627776, so a value one smaller ends very
    // differently.
    QTest::newRow("time beyond max") << int(Video) << "duration" << "9223372036854775808" << "0";
    QTest::newRow("non-ASCII path") << int(Video) << "reverseFilePath" << QString::fromUtf8("/tmp/ü/日.mp4")
                                    << QString::fromUtf8("/tmp/ü/日.mp4");
    QTest::newRow("fade negative") << int(Audio) << "fadeIn" << "-5" << "-5";
    QTest::newRow("audio index -1") << int(Audio) << "bg_audio_index" << "4294967295" << "4294967295";
    QTest::newRow("volume letters") << int(Audio) << "volume" << "loud" << "0";
    // A count without lists leaves no bands, so the 10 is not kept: the count follows the lists
    // that were really read.
    QTest::newRow("eq_count alone") << int(Audio) << "eq_count" << "10" << "0";
    QTest::newRow("text UTF-8") << int(Text) << "text" << QString::fromUtf8("Grüße 東京") << QString::fromUtf8("Grüße 東京");
    QTest::newRow("text colour white") << int(Text) << "text_color" << "-1" << "-1";
    // Colours are parsed as signed 32-bit numbers. White is -1 in that form, while 4294967295 is
    // out of range and gives 0, the reverse of the index rows above.
    QTest::newRow("text colour unsigned form") << int(Text) << "text_color" << "4294967295" << "0";
    QTest::newRow("text size") << int(Text) << "text_size" << "48" << "48";
    QTest::newRow("motion loop flag") << int(Motion) << "bLoop" << "2" << "1";
    QTest::newRow("motion start") << int(Motion) << "startTime" << "1500000" << "1500000";
    QTest::newRow("motion acceleration") << int(Motion) << "acceleration" << "0.1" << "0.1";
    QTest::newRow("motion loop count letters") << int(Motion) << "nLoopCount" << "x" << "0";
}

void TestClipSettings::attributeForms()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(afterRead(Record(kind), name, text), expected);
}

// With the last argument false, a writer compares each field with the initial record and puts down
// only those that differ. The equaliser lists are the exception, tested in
// equaliserListsAreWrittenWhenever().
void TestClipSettings::onlyChangesAreWritten()
{
    QDomDocument d;
    QVideoSettingData initial, current;
    current.angle = 90;
    QDomElement e = newElement(d);
    writeVideoAttributes(e, current, initial, false);
    QCOMPARE(attributes(e), QStringList{"angle=90"});

    // A chroma key switched on with the default colour: only the switch differs.
    current = initial;
    current.key_enable = true;
    QDomElement key = d.createElement("key");
    writeVideoAttributes(key, current, initial, false);
    QCOMPARE(attributes(key), QStringList{"key_enable=1"});

    QAudioSettingData a0, a1;
    QDomElement audio = d.createElement("audio");
    writeAudioAttributes(audio, a1, a0, false);
    QVERIFY(attributes(audio).isEmpty());

    QTextSettingData t0, t1;
    t1.text = "Hallo";
    t1.scale_x = 0.5;
    QDomElement text = d.createElement("text");
    writeTextAttributes(text, t1, t0, false);
    // The expected lines stand in sorted order, not in the order in which the fields were set.
    QCOMPARE(attributes(text), (QStringList{"scale_x=0.5", "text=Hallo"}));
}

void TestClipSettings::writeAllWritesEveryField()
{
    QDomDocument d;
    QVideoSettingData v;
    v.key_enable = true;
    QDomElement e = newElement(d);
    writeVideoAttributes(e, v, v, true);
    QCOMPARE(e.attribute("key_enable"), QString("1"));
    QCOMPARE(e.attribute("key_color"), QString("-16711936"));
    QCOMPARE(e.attribute("key_threshold"), QString("10"));
    QCOMPARE(e.attribute("key_alpharange"), QString("20"));
    QCOMPARE(e.attribute("image_progr_index"), QString("4294967295"));
    QCOMPARE(e.attribute("scale_x"), QString("100"));
    // The count catches a field that the writer forgets, which the round trip cannot do: a field
    // never written is missing from both texts, and they still match. A new stored field changes
    // this number and the one in settingsElementOnRealObjects().
    QCOMPARE(e.attributes().count(), 67);

    // Without bands there are no lists, even when writing everything.
    QAudioSettingData a;
    QDomElement audio = d.createElement("audio");
    writeAudioAttributes(audio, a, a, true);
    QVERIFY(!audio.hasAttribute("eq_hz") && !audio.hasAttribute("eq_db"));
    QCOMPARE(audio.attribute("eq_count"), QString("0"));
    // The two lists are not among these 20; a record with bands would have 22.
    QCOMPARE(audio.attributes().count(), 20);

    QTextSettingData t;
    QDomElement text = d.createElement("text");
    writeTextAttributes(text, t, t, true);
    QCOMPARE(text.attribute("text_color"), QString("-1"));
    QCOMPARE(text.attributes().count(), 31);
}

void TestClipSettings::everyFieldSurvivesATripThroughText()
{
    // Written against fresh records, saved as text, parsed and read into fresh records, and written again: the same
    // document, whatever the locale.
    QVideoSettingData v, v0;
    QAudioSettingData a, a0;
    QTextSettingData t, t0;
    oddRecords(v, a, t);
    QMotionSettingData m, m0;
    m.bLoop = 1;
    m.nLoopCount = 3;
    m.startTime = 250000;
    // More than an unsigned 32-bit number holds (4294967295), so a time cut to 32 bits anywhere on
    // the way would show.
    m.duration = 9000000000;
    m.acceleration = 1.0 / 3.0;
    m.delay = 17;

    // Compares with default records made inside, so the text depends only on the arguments and the
    // two calls can be compared byte for byte.
    auto save = [](const QVideoSettingData &v, const QAudioSettingData &a, const QTextSettingData &t,
                   const QMotionSettingData &m) {
        QDomDocument d;
        QDomElement root = newElement(d, "root");
        const QVideoSettingData v0;
        const QAudioSettingData a0;
        const QTextSettingData t0;
        const QMotionSettingData m0;
        QDomElement ve = d.createElement("videoInfo"), ae = d.createElement("audioInfo"),
                    te = d.createElement("textInfo"), me = d.createElement("motionInfo");
        writeVideoAttributes(ve, v, v0, false);
        writeAudioAttributes(ae, a, a0, false);
        writeTextAttributes(te, t, t0, false);
        writeMotionAttributes(me, m, m0);
        root.appendChild(ve);
        root.appendChild(ae);
        root.appendChild(te);
        root.appendChild(me);
        return d.toByteArray(4);
    };
    const QByteArray first = save(v, a, t, m);
    // One third written with a decimal comma would begin with "0,3". A search for any comma would
    // not do, as commas also separate the equaliser values. Take care when changing the bands:
    // neighbours such as 10 and 31.25 would give "10,31.25" and trip this check.
    QVERIFY(!first.contains("0,3")); // no decimal comma of the German locale

    QDomDocument parsed;
    QVERIFY(parsed.setContent(first));
    const QDomElement root = parsed.documentElement();
    readVideoAttributes(root.firstChildElement("videoInfo"), v0);
    readAudioAttributes(root.firstChildElement("audioInfo"), a0);
    readTextAttributes(root.firstChildElement("textInfo"), t0);
    readMotionAttributes(root.firstChildElement("motionInfo"), m0);
    // A field that is written but not read back would fall to its default and be missing from the
    // second text.
    QCOMPARE(save(v0, a0, t0, m0), first);

    // Spot checks that the values, not only their texts, came back.
    QCOMPARE(v0.scale_x, 0.1 + 0.2);
    QCOMPARE(v0.scale_y, 1e-300);
    QCOMPARE(v0.start_time, qint64(1) << 40);
    QCOMPARE(v0.max_height, -1);
    QCOMPARE(v0.key_color, 0x80123456u);
    QCOMPARE(v0.reverseFilePath, v.reverseFilePath);
    QCOMPARE(a0.eq_count, 3);
    QCOMPARE(a0.eq_hz[1], 1000.0 / 7.0);
    QCOMPARE(a0.eq_db[2], 1.0 / 3.0);
    QCOMPARE(a0.fadeIn, qint64(-5));
    QCOMPARE(t0.text, t.text);
    QCOMPARE(t0.font_name, t.font_name);
    QCOMPARE(m0.acceleration, 1.0 / 3.0);
    QCOMPARE(m0.duration, qint64(9000000000));
}

void TestClipSettings::charactersXmlCannotHoldAreLeftOut()
{
    // A pasted control character or a broken surrogate would make the saved project unreadable as a whole.
    QTextSettingData t, t0;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the "e" of "eins" is one. The path below is split before its "b" for the same reason.
    t.text = QByteArray("Zeile\x01" "eins\x0b\tzwei\n");
    // A high surrogate with no low one after it and U+FFFF must go, but the last character is
    // stored as a proper surrogate pair and must stay. A filter that dropped surrogates one by one
    // would lose it too.
    t.font_name = QString("Sans") + QChar(0xD800) + QChar(0xFFFF) + QString::fromUtf8("\xf0\x9f\x98\x80");
    QVideoSettingData v, v0;
    v.reverseFilePath = QString::fromUtf8("/tmp/a\x1f" "b.mp4");
    QDomDocument d;
    QDomElement root = newElement(d, "root");
    QDomElement te = d.createElement("textInfo"), ve = d.createElement("videoInfo");
    writeTextAttributes(te, t, t0, false);
    writeVideoAttributes(ve, v, v0, false);
    root.appendChild(te);
    root.appendChild(ve);

    QDomDocument parsed;
    QString why;
    QVERIFY2(parsed.setContent(d.toByteArray(4), &why), qPrintable(why));
    readTextAttributes(parsed.documentElement().firstChildElement("textInfo"), t0);
    readVideoAttributes(parsed.documentElement().firstChildElement("videoInfo"), v0);
    // Tab and line break are control characters that XML does allow, so they stay while \x01 and
    // \x0b go.
    QCOMPARE(t0.text, QByteArray("Zeileeins\tzwei\n"));
    QCOMPARE(t0.font_name, QString::fromUtf8("Sans\xf0\x9f\x98\x80"));
    QCOMPARE(v0.reverseFilePath, QString("/tmp/ab.mp4"));
}

// The bands that result are the smallest of four numbers: the count, the length of each list, and
// the engine's limit of 64. With a count of 5, five frequencies and two gains, two bands are left
// and the last frequency is 200.
void TestClipSettings::equaliser_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("hz");
    QTest::addColumn<QString>("db");
    QTest::addColumn<int>("before"); // bands of the record before reading
    QTest::addColumn<int>("bands");
    QTest::addColumn<double>("lastHz");

    // Makes the multiples of a step as text: list(3, 100) is "100,200,300".
    auto list = [](int n, double step) {
        QStringList parts;
        for (int i = 1; i <= n; ++i)
            parts << QString::number(i * step);
        return parts.join(',');
    };
    QTest::newRow("ten bands") << "10" << list(10, 100) << list(10, 1) << 0 << 10 << 1000.0;
    // The count on its own must not decide how much is allocated or read; three values in each
    // list make three bands.
    QTest::newRow("count of a billion") << "1000000000" << list(3, 100) << list(3, 1) << 0 << 3 << 300.0;
    // The unsigned form of -1 ends as no bands at all, not as "as many as the lists have".
    QTest::newRow("count -1") << "4294967295" << list(3, 100) << list(3, 1) << 0 << 0 << 0.0;
    QTest::newRow("more gains than frequencies") << "5" << list(3, 100) << list(5, 1) << 0 << 3 << 300.0;
    QTest::newRow("more frequencies than gains") << "5" << list(5, 100) << list(2, 1) << 0 << 2 << 200.0;
    QTest::newRow("count below the lists") << "2" << list(5, 100) << list(5, 1) << 0 << 2 << 200.0;
    // A hundred values each, cut at 64, so the last frequency is 64 * 10 = 640.
    QTest::newRow("beyond the engine's limit") << "100" << list(100, 10) << list(100, 1) << 0 << 64 << 640.0;
    // An empty count keeps the record's 4, and the lists are then read against it. Files depend on
    // this, as an unchanged count is not written while the lists are.
    QTest::newRow("count kept from the record") << "" << list(4, 100) << list(4, 1) << 4 << 4 << 400.0;
    // The record starts with ten bands and ends with none: empty lists clear the old bands and do
    // not keep them.
    QTest::newRow("lists missing") << "10" << "" << "" << 10 << 0 << 0.0;
    QTest::newRow("one list missing") << "3" << list(3, 100) << "" << 0 << 0 << 0.0;
    // The unreadable part becomes 0 but holds its place, so 300 still pairs with the third gain.
    // Dropping it would shift every later band.
    QTest::newRow("letters in a list") << "3" << "100,abc,300" << "1,2,3" << 0 << 3 << 300.0;
    QTest::newRow("count with letters") << "ten" << list(3, 100) << list(3, 1) << 0 << 0 << 0.0;
}

void TestClipSettings::equaliser()
{
    QFETCH(QString, count);
    QFETCH(QString, hz);
    QFETCH(QString, db);
    QFETCH(int, before);
    QFETCH(int, bands);
    QFETCH(double, lastHz);

    QAudioSettingData r;
    // The earlier bands all have 50, which is not the last frequency of any row, so values left
    // over from before would show up.
    std::vector<double> old(size_t(before), 50.0);
    r.setEqualizer(before, old.data(), old.data());
    QDomDocument d;
    QDomElement e = newElement(d);
    e.setAttribute("eq_count", count);
    e.setAttribute("eq_hz", hz);
    e.setAttribute("eq_db", db);
    readAudioAttributes(e, r);
    QCOMPARE(r.eq_count, bands);
    QCOMPARE(int(r.eq_hz.size()), bands);
    QCOMPARE(int(r.eq_db.size()), bands);
    // back() on an empty vector is undefined, so rows without bands skip this.
    if (bands)
        QCOMPARE(r.eq_hz.back(), lastHz);
    if (QTest::currentDataTag() == QByteArray("letters in a list"))
        QCOMPARE(r.eq_hz[1], 0.0);
}

void TestClipSettings::equaliserListsAreWrittenWhenever()
{
    // Ten bands equal to the initial ones: the lists still go down, the unchanged count does not.
    std::vector<double> hz(10), db(10);
    for (int i = 0; i < 10; ++i) {
        hz[size_t(i)] = 31.25 * (1 << i);
        db[size_t(i)] = i - 4.5;
    }
    QAudioSettingData a;
    a.setEqualizer(10, hz.data(), db.data());
    QDomDocument d;
    QDomElement e = newElement(d);
    // Current and initial are the same record, so the two attributes counted next can only be the
    // lists.
    writeAudioAttributes(e, a, a, false);
    QCOMPARE(attributes(e).size(), 2);
    QCOMPARE(e.attribute("eq_hz"), QString("31.25,62.5,125,250,500,1000,2000,4000,8000,16000"));
    QCOMPARE(e.attribute("eq_db"), QString("-4.5,-3.5,-2.5,-1.5,-0.5,0.5,1.5,2.5,3.5,4.5"));

    // A hostile list of ten million parts is read no further than the engine's limit, and at once.
    QString huge;
    huge.reserve(20000000);
    for (int i = 0; i < 10000000; ++i)
        huge += QLatin1String("1,");
    QDomElement h = d.createElement("huge");
    h.setAttribute("eq_count", "1000000000");
    h.setAttribute("eq_hz", huge);
    h.setAttribute("eq_db", huge);
    // Counted in this thread's time on a core: the work done, which a busy machine does not add to.
    const testsupport::WorkTime work;
    // The clock starts after the huge text has been built and set as an attribute, so only the
    // reading is measured. Splitting the whole text first and cutting it afterwards would be the
    // slow way this guards against.
    QAudioSettingData r;
    readAudioAttributes(h, r);
    QCOMPARE(r.eq_count, kMaxEqualizerBands);
    QVERIFY2(work.elapsedMs() < 1000, qPrintable(QString::number(work.elapsedMs())));
}

void TestClipSettings::doubleLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("values"); // read back and joined again

    // Empty text is a list of no values, not one empty part that reads as 0.
    QTest::newRow("empty") << "" << 10 << "";
    QTest::newRow("one") << "2.5" << 10 << "2.5";
    // Each comma separates two parts, so this text has four: 1, an empty one, 2 and an empty one
    // after the last comma.
    QTest::newRow("empty parts read 0") << "1,,2," << 10 << "1,0,2,0";
    QTest::newRow("limit") << "1,2,3,4" << 2 << "1,2";
    QTest::newRow("exact") << "0.1,0.30000000000000004" << 10 << "0.1,0.30000000000000004";
    // The blank in front of the 2 does not spoil the number: the part still reads as 2.
    QTest::newRow("blanks are no numbers") << "1, 2" << 10 << "1,2";
}

void TestClipSettings::doubleLists()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, values);
    const std::vector<double> parsed = parseDoubleList(text, limit);
    QCOMPARE(formatDoubleList(parsed.data(), int(parsed.size())), values);
}

void TestClipSettings::settingsElementOnRealObjects()
{
    // A video clip with sound and a picture: one child per record the object keeps, empty when nothing changed.
    QBaseMediaInfo video;
    video.mType = 1;
    video.mHasVideo = video.mHasAudio = true;
    QVideoSettingData v;
    v.angle = 0;
    video.setVideoData(v);
    video.setAudioData(QAudioSettingData());
    auto clip = settingsOf(video);
    QVERIFY(clip);
    QMediaSettingFile file;
    QDomDocument d;
    QVERIFY(d.setContent(written(file, clip.get())));
    QDomElement root = d.documentElement();
    QCOMPARE(root.tagName(), QString("MediaSettings"));
    QCOMPARE(root.childNodes().count(), 2);
    QVERIFY(root.firstChildElement("videoInfo").attributes().isEmpty());
    QVERIFY(root.firstChildElement("audioInfo").attributes().isEmpty());

    // A changed rotation is the only attribute; the element reads back into a second object from the same media.
    QVideoSettingData turned;
    // The current record is fetched, changed in one field and set back, so nothing else can differ
    // from the media's values.
    QVERIFY(clip->videoSetting(turned));
    turned.angle = 90;
    clip->setVideoSetting(turned);
    QVERIFY(d.setContent(written(file, clip.get())));
    QCOMPARE(attributes(d.documentElement().firstChildElement("videoInfo")), QStringList{"angle=90"});
    // Only differences are stored, so they mean the right thing only on top of the same starting
    // values. Hence the second object comes from the same description.
    auto again = settingsOf(video);
    QMediaSettingFile reader;
    reader.setSourceData(again.get());
    QVERIFY(reader.readXml(d.documentElement()));
    QCOMPARE(reader.progress(), 100);
    QVideoSettingData back;
    QVERIFY(again->videoSetting(back));
    QCOMPARE(back.angle, 90);
    QCOMPARE(written(file, again.get()), written(file, clip.get()));

    // A text clip keeps only its text record.
    QBaseMediaInfo text;
    text.mType = 4;
    text.mHasVideo = true;
    text.setTextData(QTextSettingData());
    auto title = settingsOf(text);
    QVERIFY(title);
    QVERIFY(d.setContent(written(file, title.get())));
    // The description also says that there is video, yet a text object has no video record and
    // writes no "videoInfo".
    QCOMPARE(d.documentElement().childNodes().count(), 1);
    QVERIFY(!d.documentElement().firstChildElement("textInfo").isNull());

    // Written with everything, the records carry all their attributes; the equaliser still needs bands.
    file.setWriteAll(true);
    QVERIFY(d.setContent(written(file, clip.get())));
    QCOMPARE(d.documentElement().firstChildElement("videoInfo").attributes().count(), 67);
    QVERIFY(!d.documentElement().firstChildElement("audioInfo").hasAttribute("eq_hz"));
}

// The children are compared as an ordered list, so the rows also fix that "videoInfo" comes before
// "audioInfo".
void TestClipSettings::everyKindSurvivesSaveOpenSave_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("video") << 1 << QStringList{"videoInfo", "audioInfo"};
    QTest::newRow("audio") << 2 << QStringList{"audioInfo"};
    QTest::newRow("picture") << 3 << QStringList{"videoInfo"};
    QTest::newRow("text") << 4 << QStringList{"textInfo"};
    QTest::newRow("template") << 5 << QStringList{"videoInfo", "audioInfo"};
    QTest::newRow("picture text") << 9 << QStringList{"textInfo"}; // its picture is made from the text
    QTest::newRow("element picture") << 12 << QStringList{"videoInfo"};
    QTest::newRow("area tool") << 13 << QStringList{"videoInfo"};
    QTest::newRow("combined text") << 15 << QStringList{"videoInfo"};
}

void TestClipSettings::everyKindSurvivesSaveOpenSave()
{
    // Every record a kind keeps, changed in every stored field, written, read into a fresh object of the kind from
    // the text and written again: the same text.
    QFETCH(int, kind);
    QFETCH(QStringList, children);
    // Made by the creator alone, without a media description, and so is the object read into
    // further down. Both start from the same initial values, which the comparison of the two texts
    // needs.
    std::unique_ptr<QBaseMediaSettings> clip(QMediaSettingCreator().create(kind));
    QVERIFY(clip);
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    oddRecords(v, a, t);
    QVideoSettingData has;
    // The getter returns false when the kind does not keep such a record. Only its answer matters
    // here; the record it fills is not used.
    if (clip->videoSetting(has))
        clip->setVideoSetting(v);
    QAudioSettingData hasAudio;
    if (clip->audioSetting(hasAudio))
        clip->setAudioSetting(a);
    QTextSettingData hasText;
    if (clip->textSetting(hasText))
        clip->setTextSetting(t);

    QMediaSettingFile file;
    const QString first = written(file, clip.get());
    QDomDocument d;
    QVERIFY(d.setContent(first));
    QStringList tags;
    for (QDomElement c = d.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        tags << c.tagName();
        // Shows that the changed values reached the element. The bound lies well under the 20
        // fields of the smallest record, so it does not pin an exact number.
        QVERIFY2(c.attributes().count() > 15, qPrintable(c.tagName()));
    }
    QCOMPARE(tags, children);

    std::unique_ptr<QBaseMediaSettings> fresh(QMediaSettingCreator().create(kind));
    QMediaSettingFile reader;
    reader.setSourceData(fresh.get());
    QVERIFY(reader.readXml(d.documentElement()));
    QCOMPARE(written(file, fresh.get()), first);
}

void TestClipSettings::settingsElementReadsOverTheCurrentValues()
{
    QBaseMediaInfo audio;
    audio.mType = 2;
    audio.mHasAudio = true;
    QAudioSettingData a;
    a.volume = 40;
    a.fadeOut = 700;
    audio.setAudioData(a);
    auto clip = settingsOf(audio);
    QVERIFY(clip);

    // Mixes an unknown element, a record the object does not have, an empty value, an unknown
    // attribute and a repeated element. None of them makes readXml() fail.
    QDomDocument d;
    QVERIFY(d.setContent(QStringLiteral("<MediaSettings><unknown volume=\"1\"/><videoInfo angle=\"5\"/>"
                                        "<audioInfo volume=\"\" fadeIn=\"12\" bMute=\"1\" foo=\"bar\"/>"
                                        "<audioInfo rate=\"150\"/></MediaSettings>")));
    QMediaSettingFile reader;
    reader.setSourceData(clip.get());
    QVERIFY(reader.readXml(d.documentElement()));
    QAudioSettingData back;
    QVERIFY(clip->audioSetting(back));
    QCOMPARE(back.volume, 40);          // empty: kept from the media
    QCOMPARE(back.fadeOut, qint64(700)); // absent: kept
    QCOMPARE(back.fadeIn, qint64(12));
    QVERIFY(back.bMute);
    QCOMPARE(back.rate, 150); // a second element applies over the first
    QVideoSettingData none;
    QVERIFY(!clip->videoSetting(none)); // a sound clip has no picture: "videoInfo" is ignored
}

void TestClipSettings::effectValues()
{
    // A text with the "Bounce" animation: its parameters go down as "name:value" and come back exactly.
    QBaseMediaInfo info;
    info.mType = 4;
    info.mSubType = 1;
    info.mHasVideo = true;
    info.mEffectName = "Bounce";
    info.setTextData(QTextSettingData());
    auto clip = settingsOf(info);
    QVERIFY(clip && clip->thirdEffectManager());
    QThirdEffectManager *m = clip->thirdEffectManager();
    QList<QEffectParamInfo> params;
    m->allParams(params);
    // Both parameters are used by index below, so the list must hold two before the test goes on.
    QVERIFY(params.size() >= 2);
    m->setParam(params[0].id, {0, 1.0 / 3.0});
    m->setParam(params[1].id, {0, 2.5});

    QMediaSettingFile file;
    QDomDocument d;
    QVERIFY(d.setContent(written(file, clip.get())));
    const QDomElement effect = d.documentElement().firstChildElement("effectInfo");
    QCOMPARE(effect.attribute("effectName"), QString("Bounce"));
    QCOMPARE(effect.attribute("type"), QString("1"));
    const QString first = QString::fromUtf8(params[0].name), second = QString::fromUtf8(params[1].name);
    // Only the start is compared, as further parameters of the effect may follow. Sixteen threes
    // are enough digits to get exactly one third back.
    QVERIFY(effect.attribute("effectValue").startsWith(first + ":0.3333333333333333," + second + ":2.5"));

    // The values are applied only if the object already carries the same effect, so the second
    // object is made from the same description.
    auto fresh = settingsOf(info);
    QMediaSettingFile reader;
    reader.setSourceData(fresh.get());
    QVERIFY(reader.readXml(d.documentElement()));
    QEffectParamValue v;
    QVERIFY(fresh->thirdEffectManager()->getParam(params[0].id, v));
    QCOMPARE(v.value, 1.0 / 3.0);
    QCOMPARE(written(file, fresh.get()), written(file, clip.get()));

    // Two items with an empty part between them, an item without ":" and an unknown name: both values apply.
    QDomElement hand = d.createElement("effectInfo");
    hand.setAttribute("effectName", "Bounce");
    hand.setAttribute("effectValue", first + ":7,,nonsense,Unknown:3," + second + ":8");
    // Items that cannot be used are passed over one by one and the call still succeeds. Stopping
    // at the first bad item would leave the second parameter at 2.5.
    QVERIFY(reader.readEffectInfo(hand, fresh->thirdEffectManager()));
    QVERIFY(fresh->thirdEffectManager()->getParam(params[0].id, v));
    QCOMPARE(v.value, 7.0);
    QVERIFY(fresh->thirdEffectManager()->getParam(params[1].id, v));
    QCOMPARE(v.value, 8.0);

    // Another effect's values are not applied.
    hand.setAttribute("effectName", "Wave");
    hand.setAttribute("effectValue", first + ":1");
    QVERIFY(!reader.readEffectInfo(hand, fresh->thirdEffectManager()));
    QVERIFY(fresh->thirdEffectManager()->getParam(params[0].id, v));
    // Still the 7 from the step before: the refused call left the 1 out although the parameter
    // name exists.
    QCOMPARE(v.value, 7.0);
    QVERIFY(!reader.readEffectInfo(hand, nullptr));
}

void TestClipSettings::motionAndTransitionSettings()
{
    // A motion object always has both motion copies: "motionInfo" is there, empty while nothing changed.
    QVideoMotionSetting motion(11);
    QMotionSettingFile file;
    QDomDocument d;
    QVERIFY(d.setContent(written(file, &motion)));
    QCOMPARE(d.documentElement().tagName(), QString("MotionSettings"));
    QVERIFY(!d.documentElement().firstChildElement("motionInfo").isNull());
    QVERIFY(d.documentElement().firstChildElement("motionInfo").attributes().isEmpty());

    QMotionSettingData m;
    QVERIFY(motion.motionData(m));
    m.bLoop = 1;
    m.nLoopCount = 4;
    m.delay = 250000;
    motion.setMotionData(m);
    file.setWriteAll(true); // not consulted for motions
    QVERIFY(d.setContent(written(file, &motion)));
    // Just the three changed fields appear, although writing everything was switched on above.
    QCOMPARE(attributes(d.documentElement().firstChildElement("motionInfo")),
             (QStringList{"bLoop=1", "delay=250000", "nLoopCount=4"}));

    QTransitionMotionSetting transition(10);
    QTransitionSettingFile reader;
    QCOMPARE(reader.elementName(), QString("TransitionSetting"));
    reader.setSourceData(&transition);
    // The element was written for a motion and is called "MotionSettings", while this reader's own
    // name is "TransitionSetting". Reading goes by the children and does not ask for the root's
    // name.
    QVERIFY(reader.readXml(d.documentElement()));
    QCOMPARE(reader.progress(), 100);
    QMotionSettingData back;
    QVERIFY(transition.motionData(back));
    QCOMPARE(back.nLoopCount, 4);
    QCOMPARE(back.delay, qint64(250000));
    QVERIFY(d.setContent(written(reader, &transition)));
    QCOMPARE(d.documentElement().tagName(), QString("TransitionSetting"));
    // The values that were read count as changes against the transition's own initial copy, so
    // they are written again and not taken for the starting state.
    QCOMPARE(attributes(d.documentElement().firstChildElement("motionInfo")),
             (QStringList{"bLoop=1", "delay=250000", "nLoopCount=4"}));
}

// Without a source, reading and writing return false, the element stays without children and the
// progress stays at 0. The single-record helpers likewise refuse a null element.
void TestClipSettings::noSourceTouchesNothing()
{
    QDomDocument d;
    QDomElement e = newElement(d, "MediaSettings");
    QMediaSettingFile file;
    QVERIFY(!file.writeXml(d, e));
    QVERIFY(!e.hasChildNodes());
    QVERIFY(!file.readXml(e));
    QCOMPARE(file.progress(), 0);
    QMotionSettingFile motion;
    QVERIFY(!motion.writeXml(d, e));
    QVERIFY(!motion.readXml(e));
    QVideoSettingData v;
    QVERIFY(!file.readVideoInfo(QDomElement(), v));
    QDomElement none;
    QVERIFY(!file.writeVideoInfo(d, none, v, v));
}

// Builds a main() on QCoreApplication, so the tests run without a display. The class is declared
// in this source file and has Q_OBJECT, so the generated moc code must be included after it.
QTEST_GUILESS_MAIN(TestClipSettings)
#include "tst_clip_settings.moc"
