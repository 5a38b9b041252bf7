// The category parsers: each turns the "property" element of one item into its kind's descriptor. Cases are
// tables over generated elements; each row lists the fields it fixes as "name=value" lines.

#include "../CategoryManagers.h"
#include "../LibraryTestEnv.h"
#include "LibraryDescribe.h"

#include "effects/TextBackgoundManager.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>
#include <memory>

using namespace librarytest;

namespace {

// The rows spell this path out in their expected lines, so changing it means changing them too. A
// file name "a.wav" is expected as "/lib/cat/a.wav".
const QString kFolder = QStringLiteral("/lib/cat");

// Hands the root element straight to the manager, without a library on disk. The caller owns the
// result, which is null when the manager rejects the tag. The document is a local that lives until
// parseProperty has returned, so the element stays valid during the call.
std::unique_ptr<QGMTMBaseResources> parse(QGMTMBaseManager &manager, const QString &xml, const QString &id = "id1")
{
    QDomDocument document;
    // Broken XML is a mistake in the table and not a parser result, so it aborts the whole run
    // instead of passing on an empty element.
    if (!document.setContent(xml))
        qFatal("bad test XML: %s", qPrintable(xml));
    return std::unique_ptr<QGMTMBaseResources>(manager.parseProperty(document.documentElement(), kFolder, id));
}

// Builds inputs that exceed the parsers' limits without spelling them out; a count of zero or less
// gives an empty string.
QString repeated(const QString &piece, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and pairs parsers with parsers_data by name, so the two
// must be renamed together.
class TestLibraryParsers : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the manager kind, the XML and the lines that must appear. The expected list
    // is a subset in any order: fields left out are not checked, so a row names just what it is
    // about.
    void parsers_data()
    {
        // Names and types of the columns must match the QFETCH calls in parsers().
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        // Media-like categories.
        QTest::newRow("audio: file and length")
            << "audio" << R"(<property><audioinfo filename="a.wav" duration="1500000"/></property>)"
            << QStringList{"type=128", "sound=/lib/cat/a.wav", "duration=1500000", "owned=1"};
        // A missing file name is still joined to the folder, which leaves "/lib/cat/", and a
        // negative length is read as 0.
        QTest::newRow("audio: missing and negative values")
            << "audio" << R"(<property><audioinfo duration="-7"/></property>)"
            << QStringList{"sound=/lib/cat/", "duration=0"};
        // Backgrounds and elements take a missing scale as 0, whereas frames take it as 1; the
        // frame row below fixes the other half of this difference.
        QTest::newRow("background: no scale reads 0")
            << "background" << R"(<property><imageinfo filename="b.png" width="640" height="480"/></property>)"
            << QStringList{"type=2", "image=/lib/cat/b.png", "size=640x480", "scale=0", "kind=0", "colour=-1"};
        // A number must be valid as a whole: "12px" gives 0 and not 12, and "-5" gives 0 because
        // sizes are unsigned.
        QTest::newRow("background: sizes that are no unsigned numbers read 0")
            << "background" << R"(<property><imageinfo width="-5" height="12px" scale="x"/></property>)"
            << QStringList{"size=0x0", "scale=0", "image=/lib/cat/"};
        QTest::newRow("element: static, no scale reads 0")
            << "element" << R"(<property><imageinfo filename="e.png" width="20" height="10"/></property>)"
            << QStringList{"type=4", "image=/lib/cat/e.png", "size=20x10", "scale=0", "owned=1"};
        // The tag is compared with its case, so "Animation" falls back to the static kind, type 4
        // instead of 256. The static kind does not read the duration element, so the 5 is expected
        // as 0.
        QTest::newRow("element: tag Animation with a capital is static")
            << "element" << R"(<property tag="Animation"><imageinfo filename="e.png"/><duration>5</duration></property>)"
            << QStringList{"type=4", "duration=0"};
        // The picture and the sound each have a loop attribute of their own. The sound's loop="2"
        // is expected as 1, so it acts as a flag and not as a count.
        QTest::newRow("element: animated with sound")
            << "element"
            << R"(<property tag="animation"><imageinfo filename="s.png" width="64" height="32" loop="1" scale="0.5" mix_mode="3"/>)"
               R"(<audioinfo filename="s.wav" samplerate="22050" channels="1" loop="2"/><duration>2000000</duration></property>)"
            << QStringList{"type=256",         "image=/lib/cat/s.png", "size=64x32",  "scale=0.5",
                           "mix=3",            "pictureLoop=1",        "audio=/lib/cat/s.wav", "rate=22050",
                           "channels=1",       "audioLoop=1",          "duration=2000000"};
        // Missing sizes read 0, and brightness, saturation and contrast start at 100 while hue
        // starts at 0. Crop is 0 for frame layers without the attribute, but 1 for filter layers.
        QTest::newRow("frame: no scale reads 1, an empty one too")
            << "frame"
            << R"(<property><element><imageinfo filename="f.png" width="1600" height="1200"/><imageinfo filename="g.png" scale=""/>)"
               R"(<imageinfo filename="h.png" scale="0.5"/></element></property>)"
            << QStringList{"type=16",
                           "layers=3",
                           "layer0=/lib/cat/f.png,1600x1200,scale 1,loop 0,mix 0,bsch 100/100/100/0,crop 0",
                           "layer1=/lib/cat/g.png,0x0,scale 1,loop 0,mix 0,bsch 100/100/100/0,crop 0",
                           "layer2=/lib/cat/h.png,0x0,scale 0.5,loop 0,mix 0,bsch 100/100/100/0,crop 0"};
        // The layers of all elements form one flat list, so the second element's layers continue
        // at index 2. Here a missing scale reads 0, and a missing bAutoCrop reads 1. The length
        // comes from the one element that has it.
        QTest::newRow("filter: two elements of two layers each, in document order")
            << "filter"
            << R"(<property><element><imageinfo filename="1.png" brightness="80" bAutoCrop="0"/><imageinfo filename="2.png"/>)"
               R"(<duration>3000000</duration></element><element><imageinfo filename="3.png" hue="-20" loop="1"/>)"
               R"(<imageinfo filename="4.png" mix_mode="2" scale="1.5" width="10" height="20"/></element></property>)"
            << QStringList{"type=8",
                           "duration=3000000",
                           "layers=4",
                           "layer0=/lib/cat/1.png,0x0,scale 0,loop 0,mix 0,bsch 80/100/100/0,crop 0",
                           "layer1=/lib/cat/2.png,0x0,scale 0,loop 0,mix 0,bsch 100/100/100/0,crop 1",
                           "layer2=/lib/cat/3.png,0x0,scale 0,loop 1,mix 0,bsch 100/100/100/-20,crop 1",
                           "layer3=/lib/cat/4.png,10x20,scale 1.5,loop 0,mix 2,bsch 100/100/100/0,crop 1"};
        // Three elements of 50 layers make 150, of which 64 remain. The limit therefore counts
        // over the whole filter and not per element, as no single element reaches it.
        QTest::newRow("filter: layers beyond the limit are dropped")
            << "filter" << "<property>" + repeated("<element>" + repeated(R"(<imageinfo filename="x.png"/>)", 50) + "</element>", 3) + "</property>"
            << QStringList{"layers=64"};
        // The tag makes the filter manager return an area-type descriptor with the default full
        // rectangle and no owner. Area types share the bit 134217728 and add one of their own,
        // here 128, giving 134217856. The colour prints in lower case whatever the input's case.
        QTest::newRow("colour filter: hexadecimal colour")
            << "filter" << R"(<property tag="ColorFilter"><Color>#FF8000</Color><offset_u>-4</offset_u><hue>12</hue></property>)"
            << QStringList{"type=134217856", "filterColour=#ff8000", "uv=-4,0", "bsch=100,100,100,12",
                           "rect=0,0,1,1", "owned=0"};
        // 16744448 is 255 * 65536 + 128 * 256 + 0, the same red, green and blue as #FF8000 in the
        // row above.
        QTest::newRow("colour filter: the same colour in decimal")
            << "filter" << R"(<property tag="ColorFilter"><Color>16744448</Color><brightness>90</brightness></property>)"
            << QStringList{"filterColour=#ff8000", "bsch=90,100,100,0"};
        QTest::newRow("colour filter: no colour stays invalid")
            << "filter" << R"(<property tag="ColorFilter"><Color>#zz</Color></property>)"
            << QStringList{"filterColour=invalid"};
        QTest::newRow("effect filter: name and strength")
            << "filter" << R"(<property tag="EffectFilter"><strength>40</strength><effectName>Sepia</effectName></property>)"
            << QStringList{"type=134217984", "effect=Sepia", "strength=40", "rect=0,0,1,1"};
        // The tag alone selects the kind, so an element without children still yields a
        // descriptor, with an empty name and strength 0.
        QTest::newRow("effect filter: without a name")
            << "filter" << R"(<property tag="EffectFilter"/>)" << QStringList{"effect=", "strength=0"};
        // The datatype decides how a value is read: 0 keeps the fraction, 1 wants a whole number
        // and turns "7.9" into 0 instead of 7, 2 turns any non-zero such as 3 into 1, and the
        // unknown 9 gives 0. Child names do not matter, as <x> counts too. A missing showname
        // falls back to the key, and the second "on" replaces the first.
        QTest::newRow("transition: values and typed parameters")
            << "transition"
            << R"(<property><motionname>Wipe</motionname><durtion>800000</durtion><acceleration>0.25</acceleration>)"
               R"(<alphaFileType>1</alphaFileType><params><param key="on" value="0" datatype="2"/>)"
               R"(<x key="mix" value="0.5" datatype="0" showname="Mix"/><param key="n" value="7.9" datatype="1"/>)"
               R"(<param key="odd" value="5" datatype="9"/><param key="on" value="3" datatype="2"/></params></property>)"
            << QStringList{"type=512",        "motion=Wipe",   "motionDuration=800000",     "acceleration=0.25",
                           "alphaType=1",     "alpha=",        "param[mix]=0,0.5,mix,Mix",  "param[n]=1,0,n,n",
                           "param[odd]=9,0,odd,odd", "param[on]=2,1,on,on", "owned=1"};
        // Needed beside the row above, where a later child overwrites the 0 of "on", so that false
        // itself is covered.
        QTest::newRow("transition: a false bool parameter")
            << "transition" << R"(<property><params><p key="on" value="0" datatype="2"/></params></property>)"
            << QStringList{"param[on]=2,0,on,on"};
        QTest::newRow("transition: alpha file joined to the folder")
            << "transition" << R"(<property><alphaFile>masks/wipe.png</alphaFile></property>)"
            << QStringList{"alpha=/lib/cat/masks/wipe.png"};
        // An empty attribute counts as absent: opacity stays at its initial 100 and does not
        // become 0. Both scales also start at 100 and the remaining values at 0, so the second
        // point differs only in angle, xpos, scaleW and blur.
        QTest::newRow("keyframe: an empty opacity keeps 100, only the time set")
            << "keyframe"
            << R"(<property><Keyframing><k keyframeTime="500000" opacity=""/><k angle="90" xpos="0.25" scaleW="50" blur_variance="2"/></Keyframing></property>)"
            << QStringList{"type=2048", "points=2", "point0=500000,0,0,0,0,0,100,100,100,0",
                           "point1=0,90,0.25,0,0,0,100,50,100,2"};
        // Points of both Keyframing elements are appended to one list, and the child of <Other> is
        // skipped. The child's own name is irrelevant, as <a> and <c> both count.
        QTest::newRow("keyframe: points of every Keyframing element, nothing else")
            << "keyframe"
            << R"(<property><Keyframing><a keyframeTime="1"/></Keyframing><Other><b/></Other><Keyframing><c keyframeTime="2"/></Keyframing></property>)"
            << QStringList{"points=2", "point0=1,0,0,0,0,0,100,100,100,0", "point1=2,0,0,0,0,0,100,100,100,0"};

        // Behaviour animations, area tools and split screens.
        QTest::newRow("behaviour: every value")
            << "behaviour"
            << R"(<property><motionname>Bounce</motionname><durtion>1000000</durtion><bdurtionend>1</bdurtionend>)"
               R"(<bloop>1</bloop><loopcount>3</loopcount><startTime>250000</startTime><delay>500000</delay>)"
               R"(<bReverseStart>1</bReverseStart><acceleration>1.5</acceleration></property>)"
            << QStringList{"type=1024", "motion=Bounce", "motionDuration=1000000", "durationEnd=1", "loop=1",
                           "loopCount=3", "startTime=250000", "delay=500000", "reverse=1", "acceleration=1.5",
                           "owned=1"};
        // An element that is present but empty is joined to the folder, unlike the absent element
        // in the next row, which leaves the path empty. Code that tests the path for emptiness
        // sees the two cases differently.
        QTest::newRow("behaviour: an empty alpha file is the folder")
            << "behaviour" << R"(<property><alphaFile/></property>)" << QStringList{"alpha=/lib/cat/"};
        QTest::newRow("behaviour: no alpha file stays empty")
            << "behaviour" << R"(<property><motionname>M</motionname></property>)" << QStringList{"alpha="};
        // The rectangle is kept in double precision, so 0.1 prints as 0.10000000000000001; compare
        // the split-screen row, where the same input shows a single-precision value.
        QTest::newRow("mosaic with its rectangle")
            << "regional"
            << R"(<property tag="Mosaic"><posx>0.1</posx><posy>0.2</posy><width>0.3</width><height>0.4</height><mosaic>0.08</mosaic></property>)"
            << QStringList{"type=134217729", "rect=0.10000000000000001,0.20000000000000001,0.29999999999999999,0.40000000000000002",
                           "mosaic=0.080000000000000002", "owned=0"};
        // 12.9 becomes 12 and -12.9 becomes -12, where rounding down would give -13. An offset
        // that is not given keeps its initial 2147483647, the largest int, so it can be told apart
        // from an explicit 0.
        QTest::newRow("colour invert truncates toward zero")
            << "regional" << R"(<property tag="ColorNot"><offset_u>12.9</offset_u><offset_v>-12.9</offset_v></property>)"
            << QStringList{"type=134217732", "offsets=2147483647,12,-12"};
        // 1e300 does not fit an int and is expected as 0, not as the 2147483647 that marks the
        // offsets left out.
        QTest::newRow("colour invert: a huge offset reads 0")
            << "regional" << R"(<property tag="ColorNot"><offset_y>1e300</offset_y></property>)"
            << QStringList{"offsets=0,2147483647,2147483647"};
        // This tool carries both groups of values, and their defaults differ: missing balance
        // parts are 0, missing brightness, saturation and contrast are 100.
        QTest::newRow("colour: only red of the balance, the others 0")
            << "regional" << R"(<property tag="Color"><balance_red>30</balance_red><hue>-5</hue></property>)"
            << QStringList{"type=134217792", "rbg=30,0,0", "bsch=100,100,100,-5"};
        QTest::newRow("colour balance: only red")
            << "regional" << R"(<property tag="ColorBalance"><balance_red>-30</balance_red></property>)"
            << QStringList{"type=134218240", "rbg=-30,0,0"};
        QTest::newRow("blur, sharpen, smooth and magnify")
            << "regional" << R"(<property tag="Blur"><blur_variance>7.5</blur_variance></property>)"
            << QStringList{"type=134217736", "blur=7.5"};
        // Without its child element the amount stays at -1; it is not reset to 0.
        QTest::newRow("smooth keeps its initial amount")
            << "regional" << R"(<property tag="Smooth"/>)" << QStringList{"type=134217760", "smooth=-1"};
        // Unlike the offsets of the colour invert, the magnification keeps its fraction.
        QTest::newRow("magnify") << "regional" << R"(<property tag="Magnify"><magnify>150.9</magnify></property>)"
                                 << QStringList{"type=134217730", "magnify=150.90000000000001"};
        // Tags are matched with their case, so "mosaic" is not "Mosaic". The manager returns no
        // descriptor at all, which describeDescriptor turns into "null".
        QTest::newRow("area tool of another tag is rejected")
            << "regional" << R"(<property tag="mosaic"/>)" << QStringList{"null"};
        // The last line element wins. Every child node of <element> takes a cell, even the
        // comment, so "right" has index 2 and the comment's cell has the bare folder as mask. The
        // 0.1 comes back as 0.10000000149011612 because the rectangle passed through a float,
        // while 0.5 is exact in both.
        QTest::newRow("split screen: cells in order, a comment an empty cell, single-precision rectangles")
            << "split"
            << R"(<property><line name="one" maskfile="l1.png" thumbnail="t1.png"/><line name="two" maskfile="l2.png" thumbnail="t2.png"/>)"
               R"(<element><cell name="left" maskfile="m1.png" imagewidth="320" imageheight="240">)"
               R"(<imagerect x="0.1" y="0" width="0.5" height="1"/><dragrect x="0" y="0" width="0.5" height="1"/></cell>)"
               R"(<!-- note --><cell name="right" maskfile="m2.png"/></element></property>)"
            << QStringList{"type=64", "line=two|/lib/cat/l2.png|/lib/cat/t2.png", "cells=3",
                           "cell0=left|/lib/cat/m1.png||320x240|0.10000000149011612,0,0.5,1|0,0,0.5,1",
                           "cell1=|/lib/cat/||0x0|0,0,0,0|0,0,0,0", "cell2=right|/lib/cat/m2.png||0x0|0,0,0,0|0,0,0,0",
                           "owned=1"};
        // Of the second element's 100 cells 64 are kept. Without a line element all three parts
        // stay empty, so the folder is not joined to anything.
        QTest::newRow("split screen: a later element replaces the cells, the count is capped")
            << "split"
            << "<property><element><a/></element><element>" + repeated(R"(<c maskfile="m.png"/>)", 100) + "</element></property>"
            << QStringList{"cells=64", "line=||"};

        // Text styles and titles.
        QTest::newRow("common style: font, colours, box and margins")
            << "text"
            << R"(<property tag="Common"><baseinfo fontfamily="fonts/a.ttf" fontname="Sample" fontsize="40" outlinesize="1.5")"
               R"( shadowoffset="2" OutlineBlur="3" ShadowAngle="30" ShadowBlur="4" bold="700" spacingh="0.1" spacingv="0.2" haseffect="1"/>)"
               R"(<effectname>Plain red</effectname><textcolor a="255" r="255" g="0" b="0"/><outlinecolor r="1" g="2" b="3"/>)"
               R"(<backgroundinfo file="box.png" width="199" height="50" type="2"/><textmargin left="1" top="2" right="3" bottom="4"/>)"
               R"(<imagemargin left="5" top="6" right="7" bottom="8"/><textsize width="0.5" height="0.25"/>)"
               R"(<duration duration="4000000">99</duration></property>)"
            << QStringList{"type=8193",          "fontPath=/lib/cat/fonts/a.ttf", "fontName=Sample",  "fontSize=40",
                           "outlineSize=1.5",    "shadowOffset=2",     "outlineBlur=3",      "shadowAngle=30",
                           "shadowBlur=4",       "bold=700",           "spacing=0.10000000000000001,0.20000000000000001",
                           "hasEffect=1",        "title=Plain red",    "textColor=ffff0000", "outlineColor=10203",
                           "shadowColor=ffffffff", "background=/lib/cat/box.png", "backgroundSize=199x50",
                           "backgroundType=2",   "textMargin=1,2,3,4", "imageMargin=5,6,7,8", "textSize=0.5x0.25",
                           "duration=4000000",   "owned=0"};
        // The two paths treat a missing name differently: an empty fontfamily leaves the font path
        // empty, whereas a backgroundinfo without a file yields the bare folder.
        QTest::newRow("common style: an empty font family keeps the initial path")
            << "text" << R"(<property tag="Common"><baseinfo fontfamily=""/><backgroundinfo/></property>)"
            << QStringList{"fontPath=", "fontSize=0", "background=/lib/cat/", "hasEffect=0"};
        // Channels are shifted into place without a limit: 300 is 0x12c, so red at bit 16 gives
        // 0x12c0000 and its upper 1 lands in the alpha byte; blue adds the final 1. A colour
        // element without "a" gets alpha 0, whereas a style with no such element at all keeps
        // ffffffff.
        QTest::newRow("colour without alpha is transparent, a red of 300 spills into alpha")
            << "text" << R"(<property tag="Common"><textcolor r="300" g="0" b="1"/><shadowcolor r="255"/></property>)"
            << QStringList{"textColor=12c0001", "shadowColor=ff0000"};
        // A motion without a motionname still counts, so the two <motion> children give 2 and
        // <other> is skipped.
        QTest::newRow("common style: motions named motion only")
            << "text"
            << R"(<property tag="Common"><motions><motion title="In"><motionname>FadeIn</motionname></motion>)"
               R"(<other><motionname>X</motionname></other><motion title="Out"/></motions></property>)"
            << QStringList{"motions=2"};
        // SubtitleEffectParam fills only the plain values, while params fills both maps, so "size"
        // appears twice and "speed" once. For the second "size" the later child wins, with value 3
        // and type 1. The effectname goes to the effect and leaves the title empty; in the common
        // style it becomes the title.
        QTest::newRow("subtitle-effect style: a repeated key keeps the later child in both maps")
            << "text"
            << R"(<property tag="SubEff"><effectkind>3</effectkind><effectname>Typewriter</effectname><duration>2500000</duration>)"
               R"(<SubtitleEffectParam><p key="speed" value="2"/></SubtitleEffectParam>)"
               R"(<params><p key="size" value="1" datatype="0"/><p key="size" value="3" datatype="1" showname="Size"/></params></property>)"
            << QStringList{"type=8194", "subEffKind=3", "effectName=Typewriter", "duration=2500000",
                           "value[speed]=2", "value[size]=3", "param[size]=1,3,size,Size", "title="};
        // The channels 128, 1, 2 and 3 are 80, 01, 02 and 03 in hexadecimal, packed as alpha, red,
        // green and blue.
        QTest::newRow("animated-effect style")
            << "text" << R"(<property tag="Phasor"><effectname>Wave</effectname><textcolor a="128" r="1" g="2" b="3"/></property>)"
            << QStringList{"type=8196", "effectName=Wave", "textColor=80010203"};
        QTest::newRow("text style of another tag is rejected")
            << "text" << R"(<property tag="common"/>)" << QStringList{"null"};
        // Text types share the bit 8192 and the styles add to it: 8193, 8194 and 8196 in the rows
        // above. A title is the bare 8192, and any tag is accepted.
        QTest::newRow("title: effect, length and parameters; the tag is not read")
            << "title"
            << R"(<property tag="anything"><effectname>Curtain</effectname><duration>3000000</duration>)"
               R"(<params><p key="speed" value="1" datatype="2"/></params></property>)"
            << QStringList{"type=8192", "titleEffect=Curtain", "duration=3000000", "param[speed]=2,1,speed,speed",
                           "owned=0"};
        QTest::newRow("title: without an effect name")
            << "title" << R"(<property><duration>x</duration></property>)" << QStringList{"titleEffect=", "duration=0"};
    }

    // Runs once per row with a new manager, so no row sees what another one left in its manager.
    void parsers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        // Locals are destroyed in reverse order, so the descriptor goes before the manager that
        // produced it; keep this order of declaration.
        auto manager = makeManager(kind);
        auto descriptor = parse(*manager, xml);
        const QStringList got = describeDescriptor(descriptor.get());
        // contains() compares whole lines, so "scale=0" does not match "scale=0.5". The message
        // prints the full description, which shows what the parser really returned for a failed
        // row.
        for (const QString &line : expected)
            QVERIFY2(got.contains(line), qPrintable(line + "\n  not in\n" + got.join("\n")));
    }

    // Built-in motions of a style are behaviour instances marked built in, with the item's id and their titles.
    void textMotionsAreBuiltInInstances()
    {
        QGMTMTextManager manager;
        auto descriptor = parse(manager,
                                R"(<property tag="Common"><motions><motion title="In"><motionname>FadeIn</motionname>)"
                                R"(<delay>250000</delay></motion></motions></property>)",
                                "text.basic.one");
        auto *text = dynamic_cast<QGMTMCommonTextInfo *>(descriptor.get());
        QVERIFY(text);
        // The size check has to come before first(), which must not be called on an empty list;
        // QCOMPARE leaves the test when it fails.
        QCOMPARE(text->motions().size(), 1);
        auto *motion = dynamic_cast<QGMTMBehaviourAniData *>(text->motions().first());
        QVERIFY(motion);
        QVERIFY(motion->bBuiltIn);
        // The motion's title attribute becomes its name, while the motionname child is kept
        // separately.
        QCOMPARE(motion->name(), QString("In"));
        QCOMPARE(motion->motionName, QString("FadeIn"));
        QCOMPARE(motion->delay, qint64(250000));
    }

    // The text-background engine keeps the first box registered under a name.
    void firstBackgroundBoxUnderANameWins()
    {
        // Parsing a common style is enough to register its box with the engine; the test makes no
        // other call to add one. Both styles use the name "Box style" but differ in file and type,
        // so the effect shows which one was kept. The engine is a shared instance, so this name
        // must not be used by an earlier test.
        QGMTMTextManager manager;
        auto first = parse(manager, R"(<property tag="Common"><effectname>Box style</effectname>)"
                                    R"(<backgroundinfo file="a.png" type="3"/><textsize width="0.4" height="0.2"/>)"
                                    R"(<textmargin left="1" top="2" right="3" bottom="4"/></property>)");
        auto second = parse(manager, R"(<property tag="Common"><effectname>Box style</effectname>)"
                                     R"(<backgroundinfo file="b.png" type="5"/></property>)");
        TextBackgoundManager *engine = TextBackgoundManager::instance();
        TextBackgoundEffect *effect = engine->createEffect("Box style");
        QVERIFY(effect);
        const TextBgParams *params = &effect->params();
        QCOMPARE(params->kind, 3);
        QCOMPARE(params->imagePath, QByteArray("/lib/cat/a.png"));
        // The text size comes first, with height before width, then the margins as left, right,
        // top, bottom. From width 0.4, height 0.2 and margins 1, 2, 3, 4 this gives 0.2, 0.4, 1,
        // 3, 2, 4. The XML has no image margin, and the last four values are 0.
        const double expected[10] = {0.2, 0.4, 1, 3, 2, 4, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(params->values[i], expected[i]);
        // The params pointer refers into the effect, so it is released only after the last
        // comparison.
        engine->releaseEffect(effect);
    }

    // The built-in backgrounds lead the list only while shown, and never twice.
    void builtInBackgrounds()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("bg/config.xml"),
                          R"(<data><item><id>bg.one</id><title>One</title><property><imageinfo filename="1.png"/></property></item></data>)"));
        QGMTMBackgroundManager manager;
        manager.loadLibrary(dir.path());
        QCOMPARE(manager.nodes().size(), 1);
        // Switched on twice on purpose: the one loaded item plus the two built-in ones must give 3
        // and not 5.
        manager.setShowBuiltInItems(true);
        manager.setShowBuiltInItems(true);
        QCOMPARE(manager.nodes().size(), 3);
        // The order is fixed: the default node, the custom colour, then the items of the library.
        QCOMPARE(manager.nodes().at(0), manager.defaultNode());
        QCOMPARE(manager.nodes().at(1), manager.customColorNode());
        QCOMPARE(manager.nodes().at(2)->resourceInfo()->id(), QString("bg.one"));
        auto *colour = dynamic_cast<QGMTMBackgroundInfo *>(manager.customColorNode()->resourceInfo());
        QCOMPARE(colour->kind, int(QGMTMBackgroundInfo::PlainColour));
        QCOMPARE(colour->title(), QString("Customize Color"));
        QCOMPARE(manager.defaultNode()->resourceInfo()->thumbnailPath(),
                 appFilePath() + "/image/library/btn_bgdefault.png");
        // Hiding takes out just the two built-in nodes and leaves the loaded item.
        manager.setShowBuiltInItems(false);
        QCOMPARE(manager.nodes().size(), 1);
    }

    // A split-screen image path lies in the installation's split-screen folder; the first layout is current.
    void splitScreenImagesAndCurrentLayout()
    {
        QTemporaryDir dir;
        const QString item = R"(<item><id>%1</id><title>%1</title><property><element>)"
                             R"(<cell name="a" maskfile="m.png" image="p.png"/></element></property></item>)";
        // One arg() call replaces every %1 of the template, so id and title are equal. Two items
        // are needed to see what happens to the current layout when the first is removed.
        QVERIFY(writeFile(dir.filePath("a/config.xml"), ("<data>" + item.arg("split.one") + item.arg("split.two") + "</data>").toUtf8()));
        QGMTMSplitScreenManager manager;
        // Before loading there is no current layout, so callers of currentNode() have to expect
        // null.
        QVERIFY(!manager.currentNode());
        manager.loadLibrary(dir.path());
        QCOMPARE(manager.nodes().size(), 2);
        QCOMPARE(manager.currentNode(), manager.nodes().first());
        auto *info = dynamic_cast<QGMTMSplitScreenInfo *>(manager.currentNode()->resourceInfo());
        // The image is looked up in the application's own folder, although the configuration was
        // loaded from a temporary directory.
        QCOMPARE(info->cells().first().image, appFilePath("library/SplitScreen/image") + "/p.png");
        // Removing the current layout clears it and does not move on to "split.two", which is
        // still in the list.
        manager.removeNode(manager.nodes().first());
        QVERIFY(!manager.currentNode());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class definition.
LIBRARY_TEST_MAIN(TestLibraryParsers)
#include "tst_library_parsers.moc"
