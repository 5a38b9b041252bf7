// The subtitle effect engine's scripts, compared as exact text, and its registry of 53 effects.
#include "effects/CSubtitleEffect.h"
#include "effects/QSubEffectRegistry.h"

#include <QtTest>

#include <cstdlib>
#include <thread>

namespace {

// Decodes the three-byte forms of ASCII characters so that expectations stay readable.
QByteArray decoded(const char *s)
{
    QByteArray out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        // An ASCII character c arrives as E0, 80 + (c >> 6), 80 + (c & 3F), so E0 81 81 gives (1
        // << 6) | 1 = 65, 'A'. The middle test "< 2" keeps the result below 128 and leaves other
        // three-byte characters alone. The tests stop at the first mismatch, so a terminating zero
        // is never read past.
        if (p[0] == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[1] & 0x3F) < 2 && (p[2] & 0xC0) == 0x80) {
            out += char(((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 2;
        } else {
            out += char(*p);
        }
    }
    return out;
}

// An engine at 1920 x 1080 with the 384 x 288 script, anchored in the middle, white text with a
// black outline and a half-transparent back colour, 25 fps, 5 s over the window 0 .. 5000, then
// changed by "key=value;..." (effect parameters by their names).
ISubEff *engine(const char *name, const QString &setup)
{
    // An unknown name yields null here and is passed on; the caller checks it before use.
    ISubEff *e = getSubManager(0)->create(name, 3);
    if (!e)
        return nullptr;
    e->setVideoSize(1920, 1080);
    e->setScriptSize(384, 288);
    e->setPosition(0.5, 0.5);
    e->setFrameRate(25, 1);
    e->setDuration(5000);
    e->setTimeWindow(0, 5000);
    // Alpha, red, green, blue from the top byte down. They are gathered here and handed over in
    // one call after the loop, so a setup may name c1 to c4 in any order and leave the others at
    // these defaults.
    uint32_t c[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0x80000000};
    // Items are applied in the order written, after the defaults above, so a later item replaces
    // an earlier one. An empty setup keeps every default.
    for (const QString &item : setup.split(';', Qt::SkipEmptyParts)) {
        const QString key = item.section('=', 0, 0), value = item.section('=', 1);
        // Without a comma the list has one element. The keys that read v[1] (win, ee, pos, ext)
        // therefore need two values.
        const QStringList v = value.split(',');
        // The fixed keys are tried first, and only what none of them takes is looked up as an
        // effect parameter, spaces included, as in "Edge Blur=2.26". A colour key is 'c' and one
        // digit from 1 to 4, since the digit less one indexes the array. A name the effect does
        // not know is only logged and the row goes on.
        if (key == "phase")
            e->setPhase(value.toInt());
        else if (key == "handover")
            e->setHandover(value.toInt() != 0);
        else if (key == "dur")
            e->setDuration(value.toULongLong());
        else if (key == "win")
            e->setTimeWindow(v[0].toULongLong(), v[1].toULongLong());
        else if (key == "ee")
            e->setEnterExitDurations(v[0].toULongLong(), v[1].toULongLong());
        else if (key == "fps")
            e->setFrameRate(value.section('/', 0, 0).toInt(), value.section('/', 1).toInt());
        else if (key == "align")
            e->setAlignment(value.toInt());
        else if (key == "rot")
            e->setRotation(value.toDouble());
        else if (key == "pos")
            e->setPosition(v[0].toDouble(), v[1].toDouble());
        else if (key == "ext")
            e->setTextExtent(v[0].toDouble(), v[1].toDouble());
        else if (key == "outline")
            e->setOutlineWidth(value.toDouble());
        else if (key.startsWith('c') && key.size() == 2)
            c[key.at(1).digitValue() - 1] = value.toUInt(nullptr, 16);
        else if (!e->setParam(key.toUtf8().constData(), value.toDouble()))
            qWarning("no parameter %s", qPrintable(key));
    }
    e->setColors(c[0], c[1], c[2], c[3]);
    return e;
}

struct Released
{
    // May be null when the effect was not created; the registry test checks that releasing null is
    // accepted.
    ISubEff *e;
    // A failing QVERIFY or QCOMPARE returns from the test function at once, so the release has to
    // hang on the scope and not on a last statement.
    ~Released() { getSubManager(0)->release(e); }
};

} // namespace

class TestSubtitleScripts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with scripts() by the "_data" suffix, runs it first and then calls
    // scripts() once for each row.
    void scripts_data();
    void scripts();
    void textReachesGeneratorsEncoded();
    void firstGenerateOfAMovingTextEqualsTheNext();
    void randomOrderIsTheSameOnEveryThread();
    void timingAndReferenceTimes();
    void registry();
};

void TestSubtitleScripts::scripts_data()
{
    // The columns must exist before the first row, and each row has to stream its values in this
    // order and with exactly these types, which is why the literals are wrapped in QByteArray.
    QTest::addColumn<QByteArray>("effect");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("want"); // "" = no output; "^..." a prefix, "$..." a suffix
    // The anchor is half of 384 and half of 288. Script alpha counts the other way round from the
    // colours: ff becomes 0, and the back colour's 80 becomes ff - 80 = 7f.
    const QByteArray a = "{\\a10\\pos(192,144)}", alphas = "\\1a0\\2a0\\3a0\\4a7f";

    // Timing preparation: 700 ms enter less one 42 ms frame from 42 ms, 700 ms exit; display time 0.
    QTest::newRow("Fade All, both alphas 0 stay visible")
        << QByteArray("Fade All") << "Begin Alpha=0;End Alpha=0" << QByteArray("Hi")
        << a + "{\\alpha0\\t(42,700," + alphas + ")\\t(4300,5000,\\alpha0)}Hi";
    QTest::newRow("Fade All, duration 0 writes every time as 0")
        << QByteArray("Fade All") << "dur=0" << QByteArray("Hi")
        << a + "{\\alphaff\\t(0,0," + alphas + ")\\t(0,0,\\alphaff)}Hi";
    // The 10 s entrance is cut to end at 4999 in a text of 5000 ms, which leaves 4999 to 5000 for
    // the exit.
    QTest::newRow("enter longer than the text is clamped, 1 ms left for the exit")
        << QByteArray("Fade All") << "Enter Duration=10" << QByteArray("Hi")
        << a + "{\\alphaff\\t(42,4999," + alphas + ")\\t(4999,5000,\\alphaff)}Hi";
    // A frame lasts 33.4 ms here and the entrance starts at 35; at 25 fps it lasts 40 ms and the
    // start is 42.
    QTest::newRow("frame step 35 at 29.97 fps") << QByteArray("Fade All") << "fps=30000/1001" << QByteArray("Hi")
                                                << a + "{\\alphaff\\t(35,700," + alphas + ")\\t(4300,5000,\\alphaff)}Hi";
    // The outline colour is opaque, so the \3aff can come only from the tiny width. The refused
    // alignments leave \a10 in place.
    QTest::newRow("outline width 0.0005 hides the outline, alignments 4 and 8 refused")
        << QByteArray("Fade All") << "outline=0.0005;c3=ff0000ff;align=4;align=8" << QByteArray("Hi")
        << a + "{\\alphaff\\t(42,700,\\1a0\\2a0\\3aff\\4a7f)\\t(4300,5000,\\alphaff)}Hi";
    // ff102030 is red 10, green 20, blue 30; the script wants blue first, hence 302010. With a
    // step of 0 both characters get the same colour.
    QTest::newRow("colours swap red and blue; alignment 11 accepted")
        << QByteArray("Static Color") << "c1=ff102030;Step Color=0;align=11" << QByteArray("Hi")
        << QByteArray("{\\a11\\pos(192,144)}{\\1c302010}H{\\1c302010}i");
    QTest::newRow("timers write nothing for duration 0") << QByteArray("Timing 1") << "dur=0" << QByteArray("x")
                                                         << QByteArray();

    // Static styles.
    QTest::newRow("Normal is the text alone") << QByteArray("Normal") << "" << QByteArray("Hi") << QByteArray("Hi");
    // The value is written with one decimal, so 2.26 is rounded to 2.3.
    QTest::newRow("Blur") << QByteArray("Blur") << "Edge Blur=2.26" << QByteArray("Hi") << a + "{\\blur2.3}Hi";
    // Pure red becomes 0000ff after the swap and is written without leading zeros as ff. The
    // second character has one less, fe.
    QTest::newRow("Static Color steps by -1 with Step Color 1")
        << QByteArray("Static Color") << "c1=ffff0000;Step Color=1" << QByteArray("Hi")
        << a + "{\\1cff}H{\\1cfe}i";
    QTest::newRow("Narrow by its default step") << QByteArray("Narrow") << "" << QByteArray("ABC")
                                               << a + "{\\fscx100.00\\fscy100.00}A{\\fscx90.00\\fscy90.00}B"
                                                      "{\\fscx80.00\\fscy80.00}C";
    QTest::newRow("Narrow grows by 50 with Step 100") << QByteArray("Narrow") << "Step=100" << QByteArray("AB")
                                                      << a + "{\\fscx100.00\\fscy100.00}A{\\fscx150.00\\fscy150.00}B";
    // A step of 0 takes 50 from each following character: 100, 50, and then 1 where the sum would
    // give 0.
    QTest::newRow("Narrow never reaches 0") << QByteArray("Narrow") << "Step=0" << QByteArray("ABC")
                                            << a + "{\\fscx100.00\\fscy100.00}A{\\fscx50.00\\fscy50.00}B"
                                                   "{\\fscx1.00\\fscy1.00}C";
    // Without rotation the first character stands at 74 degrees, as in the next row; the rotation
    // of 10 is taken off, which leaves 64. The effect writes its own \a6 in place of the anchor
    // block.
    QTest::newRow("Arcuate, one character") << QByteArray("Arcuate") << "rot=10" << QByteArray("A")
                                            << QByteArray("{\\a6\\org(192,144)}{\\pos(192,72)\\frz64.0}A");
    QTest::newRow("Arcuate, a line per character")
        << QByteArray("Arcuate") << "" << QByteArray("AB")
        << QByteArray("{\\a6\\org(192,144)}{\\pos(192,72)\\frz74.0}A\n{\\a6\\org(192,144)}{\\pos(192,72)\\frz-16.0}B");
    // The slant falls from 0.80 to -0.80 in steps of 0.40 and climbs back, so the wave repeats
    // after eight characters and the ninth equals the first.
    QTest::newRow("Curve, triangle wave") << QByteArray("Curve") << "" << QByteArray("ABCDEFGHI")
                                          << a + "{\\fay0.80}A{\\fay0.40}B{\\fay0.00}C{\\fay-0.40}D{\\fay-0.80}E"
                                                 "{\\fay-0.40}F{\\fay0.00}G{\\fay0.40}H{\\fay0.80}I";
    QTest::newRow("Curve, no turns") << QByteArray("Curve") << "Turn Count=0" << QByteArray("AB")
                                     << a + "{\\fay0.00}A{\\fay0.00}B";

    // Phase 1 (an intro without handover): the exit moves to the window's end.
    QTest::newRow("Fade All, phase 1") << QByteArray("Fade All") << "phase=1" << QByteArray("Hi")
                                       << a + "{\\alphaff\\t(42,700," + alphas + ")\\t(5000,5000,\\alphaff)}Hi";
    // The text becomes visible within 1 ms, from 42 to 43, so that the growth up to 700 can be
    // seen.
    QTest::newRow("Zoom In 1, phase 1")
        << QByteArray("Zoom In 1") << "phase=1" << QByteArray("Hi")
        << QByteArray("{\\a10\\alphaff\\fscx30\\fscy30\\pos(192,144)\\t(42,43," + alphas +
                      ")\\t(42,700,0.5,\\fscx100\\fscy100)\\t(5000,5000,0.5,\\fscx30\\fscy30)\\t(5000,5000,\\alphaff)}Hi");
    // The entrance of 658 ms is split into a half and two quarters: 42 + 329 = 371, then about
    // 535, then 700.
    QTest::newRow("Boom, phase 1 swells at the end")
        << QByteArray("Boom") << "phase=1" << QByteArray("Hi")
        << QByteArray("{\\a10\\pos(192,144)\\fscx0\\fscy0\\t(42,371,\\fscx120\\fscy120)\\t(371,535,\\fscx90\\fscy90)"
                      "\\t(535,700,\\fscx100\\fscy100)\\t(5000,5175,\\fscx110\\fscy110)\\t(5175,5000,\\fscx0\\fscy0)}Hi");
    QTest::newRow("Grow Shrink keeps its exit in phase 1")
        << QByteArray("Grow Shrink") << "phase=1" << QByteArray("Hi")
        << QByteArray("{\\a10\\pos(192,144)\\fscx10\\fscy10\\t(0,700,0.3,\\fscx100\\fscy100)\\t(4300,5000,5,\\fscx10\\fscy10)}Hi");
    // The second argument of \sts is a length: 1 ms and 4999 ms together fill the 5000. The times
    // inside \move and \t start again at 0 in the second line. The stop between the two moves is a
    // quarter of the width and three quarters of the height, 96 and 216.
    QTest::newRow("Rotate Zoom In 2, enter under 3 ms: first line 1 ms")
        << QByteArray("Rotate Zoom In 2") << "Motion Duration=0.002" << QByteArray("Hi")
        << QByteArray("{\\sts(0,1)\\a10\\frz190\\move(0,0,96,216,42,43)\\t(42,43,\\frz0\\fscx50\\fscy50)}Hi\n"
                      "{\\sts(1,4999)\\a10\\frz0\\fscx50\\fscy50\\move(96,216,192,144,0,42)\\t(0,42,\\frz-360.00)"
                      "\\t(42,43,\\fscx100\\fscy100)}Hi");
    QTest::newRow("Beat with speed 0: no beats") << QByteArray("Beat") << "Speed=0" << QByteArray("Hi")
                                                 << QByteArray("{\\a10\\pos(192,144)}Hi");
    QTest::newRow("Beat with a period of 0 does not divide by it")
        << QByteArray("Beat") << "Speed=1.5" << QByteArray("Hi") << QByteArray("{\\a10\\pos(192,144)}Hi");

    // Staggered characters: Offset 1 one after another, Offset 0 all together.
    QTest::newRow("Fade Singly, Offset 1")
        << QByteArray("Fade Singly") << "Offset=1" << QByteArray("AB")
        << a + "{\\alphaff\\t(42,371," + alphas + ")\\t(4300,4650,\\alphaff)}A{\\alphaff\\t(371,700," + alphas +
               ")\\t(4650,5000,\\alphaff)}B";
    QTest::newRow("Fade Singly, Offset 0")
        << QByteArray("Fade Singly") << "Offset=0" << QByteArray("AB")
        << a + "{\\alphaff\\t(42,700," + alphas + ")\\t(4300,5000,\\alphaff)}A{\\alphaff\\t(42,700," + alphas +
               ")\\t(4300,5000,\\alphaff)}B";
    // Entrances run A, B (42 to 371, 371 to 700), but exits run B, A: B takes 4300 to 4650 and A
    // takes 4650 to 5000.
    QTest::newRow("Float: the last character leaves first")
        << QByteArray("Float") << "Offset=1" << QByteArray("AB")
        << a + "{\\alphaff\\fay1\\t(42,371," + alphas + "\\fay0)\\t(4650,5000,\\alphaff\\fay-1)}A{\\alphaff\\fay1\\t(371,700," +
               alphas + "\\fay0)\\t(4300,4650,\\alphaff\\fay-1)}B";
    QTest::newRow("Fade Singly, phase 1 with handover: exits collapse to the handover")
        << QByteArray("Fade Singly") << "phase=1;handover=1;ee=1000,0;win=0,1000;Offset=0" << QByteArray("A")
        << a + "{\\alphaff\\t(42,1000," + alphas + ")\\t(1000,1000,\\alphaff)}A";
    // The four entrances last 460 ms each and start 66 ms apart at 42, 108, 174 and 240, dealt to
    // D, B, A, C. The exits last 490 ms, start 70 ms apart from 4300 and keep the same order.
    QTest::newRow("Random deals the windows in a fixed order")
        << QByteArray("Random") << "" << QByteArray("ABCD")
        << a + "{\\alphaff\\t(174,634," + alphas + ")\\t(4440,4930,\\alphaff)}A{\\alphaff\\t(108,568," + alphas +
               ")\\t(4370,4860,\\alphaff)}B{\\alphaff\\t(240,700," + alphas + ")\\t(4510,5000,\\alphaff)}C"
               "{\\alphaff\\t(42,502," + alphas + ")\\t(4300,4790,\\alphaff)}D";

    // Moving texts, 0.25 x 0.1 of the frame: A = 96 + 2 x 4 / 3 script pixels wide.
    QTest::newRow("Left Scroll, centred")
        << QByteArray("Left Scroll") << "ext=0.25,0.1" << QByteArray("Hi")
        << QByteArray("{\\a10\\move(433,144,192,144,42,700)}{\\t(700,700,\\alphaff)}Hi\n{\\alphaff\\t(700,700," +
                      alphas + ")}{\\a10\\move(192,144,-49,144,4300,5000)}Hi");
    // Only the first digit of the start is compared. The unturned row starts at 433, half the
    // text's width of 98.67 beyond the right border at 384.
    QTest::newRow("Left Scroll, centred and turned: the same points")
        << QByteArray("Left Scroll") << "ext=0.25,0.1;rot=30" << QByteArray("Hi") << QByteArray("^{\\a10\\move(4");
    QTest::newRow("Left Scroll, left column turned by 180: facing left")
        << QByteArray("Left Scroll") << "ext=0.25,0.1;rot=180;align=9" << QByteArray("Hi")
        << QByteArray("{\\a9\\move(481,144,192,144,42,700)}{\\t(700,700,\\alphaff)}Hi\n{\\alphaff\\t(700,700," +
                      alphas + ")}{\\a9\\move(192,144,-1,144,4300,5000)}Hi");
    // With no exit to hand over to, there is neither a second line nor the hiding at 700.
    QTest::newRow("Left Scroll, phase 1 without handover: the entrance alone")
        << QByteArray("Left Scroll") << "ext=0.25,0.1;phase=1" << QByteArray("Hi")
        << QByteArray("{\\a10\\move(433,144,192,144,42,700)}Hi");
    // The clip begins at the text's left edge, 192 - 49.33, cut to 142. The text moves left by its
    // whole width to 93 and so vanishes behind that edge.
    QTest::newRow("Left Insert, phase 2 with handover starts with a line feed")
        << QByteArray("Left Insert") << "ext=0.25,0.1;phase=2;handover=1;ee=0,700;win=2000,5000" << QByteArray("Hi")
        << QByteArray("\n{\\alphaff\\t(2000,2000," + alphas + ")}{\\a10\\clip(142,0,384,288)\\move(192,144,93,144,4300,5000)}Hi");
    QTest::newRow("Reveal, no enter time left") << QByteArray("Reveal") << "ext=0.25,0.1;phase=1;dur=1" << QByteArray("Hi")
                                                << QByteArray("{\\a10\\fsp20\\alphaff\\move(-49,144,192,144,0,1)"
                                                              "\\t(0,1,\\fsp0" + alphas + ")}Hi");

    // Clocks ignore the text.
    QByteArray down;
    // Six lines for 5 s, since both 5 and 0 are shown: the number i starts at 1000 * (5 - i), the
    // 0 at 5000. Each line ends with a line feed, the last one too, unlike in "Timing 1".
    for (int i = 5; i >= 0; --i)
        down += "{\\sts(" + QByteArray::number(i == 5 ? 0 : 1000 * (5 - i)) + ",1000)}" + a + QByteArray::number(i) + "\n";
    QTest::newRow("Count Down 1, 5 s") << QByteArray("Count Down 1") << "" << QByteArray("text") << down;
    // A started second gets its full line: the 3 begins at 3000 and lasts 1000, beyond the
    // duration of 3500.
    QTest::newRow("Timing 1, 3.5 s") << QByteArray("Timing 1") << "dur=3500" << QByteArray("text")
                                     << "{\\sts(0,1000)}" + a + "0\n{\\sts(1000,1000)}" + a + "1\n{\\sts(2000,1000)}" + a +
                                            "2\n{\\sts(3000,1000)}" + a + "3";
    QTest::newRow("Timing 2 ends with 06:40") << QByteArray("Timing 2") << "dur=400000" << QByteArray("text")
                                              << "$\n{\\sts(399000,1000)}" + a + "06:39\n{\\sts(400000,40000)}" + a + "06:40";
    // The clock cannot show more than 60:00. Of 4000 s, 400 are in excess, and with the second
    // that 60:00 has anyway its line lasts 401000 ms.
    QTest::newRow("Count Down 2 holds 60:00 for the excess")
        << QByteArray("Count Down 2") << "dur=4000000" << QByteArray("text")
        << "^{\\sts(0,401000)}" + a + "60:00\n{\\sts(401000,1000)}" + a + "59:59\n";
}

void TestSubtitleScripts::scripts()
{
    QFETCH(QByteArray, effect);
    QFETCH(QString, setup);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, want);
    Released e{engine(effect.constData(), setup)};
    QVERIFY(e.e);
    const char *out = e.e->generate(text.constData());
    // An expected empty text means a null pointer, not an empty string. This has to return before
    // the comparisons below, which need output.
    if (want.isEmpty()) {
        QVERIFY2(!out, out);
        return;
    }
    QVERIFY(out);
    const QByteArray got = decoded(out);
    // The marker is cut off before comparing, so an expected text cannot itself begin with one of
    // these two characters.
    if (want.startsWith('^'))
        QVERIFY2(got.startsWith(want.mid(1)), got.constData());
    else if (want.startsWith('$'))
        QVERIFY2(got.endsWith(want.mid(1)), got.right(200).constData());
    else
        QCOMPARE(got, want);
}

void TestSubtitleScripts::textReachesGeneratorsEncoded()
{
    // "Normal" adds no override block, so the output shows the encoding of the text alone: 'A' is
    // 41, thus E0 81 81.
    Released n{engine("Normal", "")};
    QCOMPARE(QByteArray(n.e->generate("AB")), QByteArray("\xE0\x81\x81\xE0\x81\x82"));
    // A tab becomes a space, a line feed its three-byte form; bytes from 0x80 up pass unchanged.
    QCOMPARE(QByteArray(n.e->generate("\t\n\xC3\xA9")), QByteArray("\xE0\x80\xA0\xE0\x80\x8A\xC3\xA9"));
    // A typed override block stays text: no raw brace reaches the script.
    QCOMPARE(QByteArray(n.e->generate("{\\fs200}")).count('{'), 0);
    QVERIFY(!n.e->generate(nullptr));
    QVERIFY(!n.e->generate(""));
    // The plain text keeps the caller's bytes behind the anchor block.
    QCOMPARE(QByteArray(n.e->plainText("{x}")), QByteArray("{\\a10\\pos(192,144)}{x}"));
    QVERIFY(!n.e->plainText(nullptr));

    // Per-character styles count a multi-byte character, and a line feed, as one character each.
    Released c{engine("Curve", "Turn Count=0")};
    // With no turns every character carries the same tag, so counting the tag counts characters:
    // the two bytes C3 A9 make one and the line feed another. Counting bytes would give 3.
    QCOMPARE(QByteArray(c.e->generate("\xC3\xA9\n")).count("{\\fay0.00}"), 2);

    // No script or video frame: nothing, instead of a division by 0.
    for (const char *setup : {"", "ext=0.2,0.1"}) {
        // Both ways are tried, with and without a text extent set.
        Released s{engine("Left Scroll", setup)};
        s.e->setScriptSize(0, 288);
        QVERIFY(!s.e->generate("Hi"));
        // The script size is made valid again so that the second check depends on the video height
        // of 0 alone.
        s.e->setScriptSize(384, 288);
        s.e->setVideoSize(1920, 0);
        QVERIFY(!s.e->generate("Hi"));
    }
    // An engine without a row gives nothing.
    CSubtitleEffect orphan(3, 3);
    QVERIFY(!orphan.generate("Hi"));
    QVERIFY(!orphan.usesAlignment());
    QCOMPARE(orphan.referenceTime(), uint64_t(0));
}

// The handover moment of a whole text is the end of its entrance from the first call on.
void TestSubtitleScripts::firstGenerateOfAMovingTextEqualsTheNext()
{
    Released e{engine("Up Scroll", "ext=0.25,0.1")};
    const QByteArray first = e.e->generate("Hi");
    QVERIFY2(first.contains("{\\t(700,700,\\alphaff)}"), first.constData());
    // The first output was copied before this call, so two separate results are compared.
    QCOMPARE(QByteArray(e.e->generate("Hi")), first);
}

void TestSubtitleScripts::randomOrderIsTheSameOnEveryThread()
{
    Released e{engine("Random", "")};
    const QByteArray want = e.e->generate("ABCDEFGHIJKL");
    std::srand(99);
    // The first number after seeding with 99 is kept; the end of the test seeds again and expects
    // the same number after a generation.
    const int drawn = std::rand();
    // Sized before any thread starts, so the elements never move. Each thread writes only its own
    // element, which needs no lock.
    std::vector<QByteArray> got(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] {
            // Each thread creates and releases its own engine; only the manager behind them is
            // shared.
            Released mine{engine("Random", "")};
            for (int k = 0; k < 200; ++k) {
                std::rand(); // other renders drawing from the process-wide generator
                got[i] = mine.e->generate("ABCDEFGHIJKL");
            }
        });
    // All threads must be joined before the results are read, and before a comparison can leave
    // the function while a thread still runs.
    for (std::thread &t : threads)
        t.join();
    for (const QByteArray &g : got)
        QCOMPARE(g, want);
    // The generation leaves the process-wide generator alone.
    std::srand(99);
    // Had this call drawn from std::rand, the next number would no longer be the first of the
    // sequence.
    e.e->generate("ABCDEFGHIJKL");
    QCOMPARE(std::rand(), drawn);
}

void TestSubtitleScripts::timingAndReferenceTimes()
{
    Released fade{engine("Fade All", "")};
    fade.e->setFrameRate(0, 1); // ignored
    QCOMPARE(static_cast<CSubtitleEffect *>(fade.e)->frameStep(), 42);
    fade.e->setFrameRate(30000, 1001);
    QCOMPARE(static_cast<CSubtitleEffect *>(fade.e)->frameStep(), 35);
    fade.e->generate("Hi");
    // The middle of the time the text rests.
    QCOMPARE(fade.e->referenceTime(), uint64_t(2500));
    uint64_t in = 0, out = 0;
    fade.e->getEnterExitDurations(in, out);
    QCOMPARE(in, uint64_t(700));
    QCOMPARE(out, uint64_t(700));
    // Without enter and exit the middle of the display time.
    QVERIFY(fade.e->setEnterExitDurations(0, 0));
    // Half of 5000 is again 2500, the same as before; the change to 3000 below tells the two rules
    // apart.
    QCOMPARE(fade.e->referenceTime(), uint64_t(2500));
    fade.e->setDuration(3000);
    QCOMPARE(fade.e->referenceTime(), uint64_t(1500));

    Released beat{engine("Beat", "")};
    QCOMPARE(beat.e->referenceTime(), uint64_t(5000)); // its motion duration
    QVERIFY(beat.e->setEnterExitDurations(1000, 1000));
    QCOMPARE(beat.e->referenceTime(), uint64_t(5000)); // still the motion duration
    Released still{engine("Blur", "")};
    QCOMPARE(still.e->referenceTime(), uint64_t(0));
    QVERIFY(!still.e->setEnterExitDurations(1000, 1000)); // a static style has no timing
    Released zoom{engine("Zoom In 2", "")};
    QCOMPARE(zoom.e->referenceTime(), uint64_t(0));

    uint32_t c[4];
    Released col{engine("Normal", "c1=ff102030")};
    col.e->getColors(c[0], c[1], c[2], c[3]);
    // Read back in script form: red and blue swapped, and the opaque alpha ff turned into 00 in
    // the top byte.
    QCOMPARE(c[0], 0x302010u);
    QVERIFY(!col.e->setAlignment(0));
    QVERIFY(!col.e->setAlignment(12));
    // The two refused values leave the default of 10 untouched.
    QCOMPARE(col.e->alignment(), 10);
}

void TestSubtitleScripts::registry()
{
    ISubManager *plain = getSubManager(0), *fades = getSubManager(1);
    QVERIFY(plain != fades);
    // Of the modes tried, 1 has a manager of its own, while 2 shares the one of 0.
    QCOMPARE(getSubManager(2), plain);
    QCOMPARE(plain->effectCount(), 53);
    QCOMPARE(QByteArray(plain->effectName(0)), QByteArray("Normal"));
    QCOMPARE(QByteArray(fades->effectName(52)), QByteArray("Test"));
    QVERIFY(!plain->effectName(53));
    QVERIFY(!plain->effectName(-1));
    QCOMPARE(plain->effectKind("Blur"), 1);
    QCOMPARE(plain->effectKind("Fly In"), 2);
    QCOMPARE(plain->effectKind("fly in"), 0); // names are exact

    // Intros and outros take only the 21 fade-capable effects.
    QVERIFY(!fades->create("Fade All", 1));
    QVERIFY(!fades->create("Blur", 1));
    QVERIFY(!fades->create(nullptr, 1));
    ISubEff *fly = fades->create("Fly In", 1);
    QVERIFY(fly);
    fades->release(fly);
    fades->release(nullptr);
    // The count goes through all names of the plain manager and asks the other one to create each;
    // a null result means the effect is not fade-capable.
    int capable = 0;
    for (int i = 0; i < plain->effectCount(); ++i)
        if (ISubEff *e = fades->create(plain->effectName(i), 1)) {
            ++capable;
            fades->release(e);
        }
    QCOMPARE(capable, 21);

    // Their enter and exit durations are hidden.
    QCOMPARE(fades->paramCount("Flash"), 1);
    QCOMPARE(QByteArray(fades->paramName("Flash", 0)), QByteArray("Offset"));
    QCOMPARE(fades->maximumAt("Flash", 0), 1.0);
    QCOMPARE(fades->defaultAt("Flash", 0), 0.4);
    QVERIFY(!fades->paramName("Flash", 1));
    QCOMPARE(fades->paramCount("Brake"), 0);
    QCOMPARE(fades->paramCount("Fade All"), 4); // not fade-capable: counted whole ...
    QVERIFY(!fades->paramName("Fade All", 0));  // ... but not shown
    QCOMPARE(fades->defaultByName("Flash", "Enter Duration"), 0.0);
    QVERIFY(!fades->setDefaultByName("Flash", "Exit Duration", 3));
    // The refused write did not reach the table: the plain manager still reads 0.7, where the
    // other one reports the hidden parameter as 0.
    QCOMPARE(plain->defaultByName("Flash", "Exit Duration"), 0.7);
    QCOMPARE(plain->paramCount("Flash"), 3);

    // The setters change the shared table: later engines start from the new default.
    QVERIFY(plain->setMinimumByName("Bounce", "Offset", 0.1));
    QCOMPARE(plain->minimumAt("Bounce", 1), 0.1);
    QCOMPARE(plain->minimumByName("Bounce", "Motion Duration"), 0.0);
    QVERIFY(!plain->setMinimumByName("Bounce", "No Such", 1));
    QVERIFY(!plain->setMaximumAt("Bounce", 2, 1));
    // Created before the default changes, and keeps 0.4: an engine takes its values at creation
    // and does not follow the table afterwards.
    ISubEff *before = plain->create("Bounce", 3);
    QVERIFY(plain->setDefaultAt("Bounce", 1, 0.9));
    ISubEff *after = plain->create("Bounce", 3);
    QCOMPARE(before->param("Offset"), 0.4);
    QCOMPARE(after->param("Offset"), 0.9);
    // The table is shared by the whole process, so both changed values are put back; rows that
    // rely on defaults would otherwise depend on the order of the tests.
    QVERIFY(plain->setDefaultAt("Bounce", 1, 0.4));
    QVERIFY(plain->setMinimumAt("Bounce", 1, 0.0));
    plain->release(before);
    plain->release(after);

    // Parameters the row lacks read as missing and cannot be written.
    ISubEff *normal = plain->create("Normal", 3);
    // -65535 is the answer for a missing parameter, by name as well as by index. The managers'
    // limits and defaults answer 0 instead.
    QCOMPARE(normal->param("Offset"), -65535.0);
    QCOMPARE(normal->paramAt(0), -65535.0);
    QVERIFY(!normal->setParam("Offset", 1));
    QVERIFY(!normal->setParamAt(0, 1));
    QVERIFY(normal->usesAlignment());
    plain->release(normal);
    for (const char *self : {"Arcuate", "Bounce"}) {
        ISubEff *e = plain->create(self, 3);
        QVERIFY(!e->usesAlignment());
        plain->release(e);
    }
    QCOMPARE(plain->minimumByName(nullptr, "Offset"), 0.0);
    QCOMPARE(plain->paramCount("No Such Effect"), 0);
}

// Runs with a core application only, so no display is needed. The include below it brings in the
// meta-object code, which the class needs because it is declared in a source file.
QTEST_GUILESS_MAIN(TestSubtitleScripts)
#include "tst_subtitle_scripts.moc"
