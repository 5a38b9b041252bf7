// Descriptors and instances of every library kind: instances and clones equal and independent, the records the
// read operations fill, and the engine objects of an animated element.

#include "../CategoryManagers.h"
#include "../LibraryTestEnv.h"
#include "InstanceRecords.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"

#include <QDomDocument>
#include <functional>
#include <memory>

using namespace librarytest;

namespace {

// The descriptor of one item as its manager loads it: property, then id, title and thumbnail.
std::unique_ptr<QGMTMBaseResources> load(const QString &kind, const QString &property, const QString &folder = "/lib",
                                         const QString &id = "item.one")
{
    auto manager = makeManager(kind);
    QDomDocument document;
    // The id and the property go in through one arg call, so percent signs inside the property XML
    // stay as they are. The title is the same for every item, which lets tests tell a name taken
    // from the title, "Sample", from one taken from the property.
    const QString xml = QStringLiteral("<item><id>%1</id><title>Sample</title><thumb>t.png</thumb>%2</item>").arg(id, property);
    // Malformed XML here is a mistake in the test's own data, so it ends the program instead of
    // failing one row.
    if (!document.setContent(xml))
        qFatal("bad test XML");
    // The caller owns the descriptor. It has to outlive the instances made from it, since several
    // kinds keep a pointer back to it.
    return std::unique_ptr<QGMTMBaseResources>(manager->parseItem(document.documentElement(), folder));
}

// Creates an instance and hands it over as its concrete class T. T must be the class this
// descriptor creates, because for another one the cast gives null and the callers use the result
// without checking.
template <typename T>
std::unique_ptr<T> instance(QGMTMBaseResources *descriptor)
{
    return std::unique_ptr<T>(dynamic_cast<T *>(descriptor->createData()));
}

} // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot with the same name and
// "_data". The media folder is a member, so the tests that make samples share it and it is removed
// with the object.
class TestLibraryKinds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;

private slots:
    void instancesAndClones_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("xml");
        // Whether descriptor() on a new instance returns the descriptor that made it. The
        // transition, behaviour and keyframe rows expect false.
        QTest::addColumn<bool>("instanceHasDescriptor");
        // Listed apart from the column before it because the text kinds differ: their instances
        // point to the descriptor, but their clones do not.
        QTest::addColumn<bool>("cloneHasDescriptor");
        QTest::addColumn<QStringList>("cloneDiffers"); // lines a clone need not copy

        QTest::newRow("background") << "background" << R"(<property><imageinfo filename="b.png" width="8" height="6" scale="2"/></property>)" << true << true << QStringList();
        QTest::newRow("element") << "element" << R"(<property><imageinfo filename="e.png" width="8" height="6" scale="1"/></property>)" << true << true << QStringList();
        // Picture, sound and duration together, so the video and audio records of one object are
        // both compared.
        QTest::newRow("animated element")
            << "element"
            << R"(<property tag="animation"><imageinfo filename="a.png" width="8" height="6" loop="1"/><audioinfo filename="a.wav" channels="2" samplerate="44100" loop="1"/><duration>2000000</duration></property>)"
            << true << true << QStringList();
        // The only row with exceptions. The clone's own length and video lines are left out of the
        // comparison, while its type, name, thumbnail and children still have to match.
        QTest::newRow("layered filter") << "filter" << R"(<property><element><imageinfo filename="1.png" width="16" height="9"/><imageinfo filename="2.png" width="4" height="3"/><duration>1000000</duration></element></property>)" << true << true << QStringList{"length=", "video="};
        QTest::newRow("frame") << "frame" << R"(<property><element><imageinfo filename="f.png"/></element></property>)" << true << true << QStringList();
        QTest::newRow("sound effect") << "audio" << R"(<property><audioinfo filename="s.wav" duration="400000"/></property>)" << true << true << QStringList();
        QTest::newRow("transition")
            << "transition" << R"(<property><motionname>Wipe</motionname><durtion>900000</durtion><params><p key="k" value="0.5"/></params></property>)"
            << false << false << QStringList();
        QTest::newRow("behaviour")
            << "behaviour" << R"(<property><motionname>Spin</motionname><delay>500000</delay><bloop>1</bloop><loopcount>2</loopcount></property>)"
            << false << false << QStringList();
        // The first key gives only its time and the second also an angle and a scale, so both
        // defaulted and written point fields pass through the clone.
        QTest::newRow("keyframe motion")
            << "keyframe" << R"(<property><Keyframing><k keyframeTime="0"/><k keyframeTime="1000000" angle="90" scaleW="50"/></Keyframing></property>)"
            << false << false << QStringList();
        QTest::newRow("mosaic") << "regional" << R"(<property tag="Mosaic"><posx>0.1</posx><posy>0.2</posy><width>0.3</width><height>0.4</height><mosaic>0.08</mosaic></property>)" << true << true << QStringList();
        QTest::newRow("colour filter") << "filter" << R"(<property tag="ColorFilter"><Color>#FF8000</Color><offset_v>3</offset_v></property>)" << true << true << QStringList();
        QTest::newRow("effect filter") << "filter" << R"(<property tag="EffectFilter"><effectName>Sepia</effectName><strength>5</strength></property>)" << true << true << QStringList();
        QTest::newRow("colour balance") << "regional" << R"(<property tag="ColorBalance"><balance_blue>9</balance_blue></property>)" << true << true << QStringList();
        // Fills the text record widely, with font, shadow, background, margins and a nested
        // motion, so a field forgotten in clone is likely to show as a differing line.
        QTest::newRow("plain text with motions")
            << "text"
            << R"(<property tag="Common"><baseinfo fontname="Hi" fontsize="30" ShadowAngle="30"/><effectname>Plain</effectname><backgroundinfo file="box.png" width="100" height="40"/><textmargin left="1" top="2" right="3" bottom="4"/><duration duration="3000000"/><motions><motion title="In"><motionname>FadeIn</motionname></motion></motions></property>)"
            << true << false << QStringList();
        // Has parameters in two places, SubtitleEffectParam and params, which the clone must both
        // carry over.
        QTest::newRow("subtitle-effect text")
            << "text" << R"(<property tag="SubEff"><effectname>Type</effectname><SubtitleEffectParam><p key="a" value="1"/></SubtitleEffectParam><params><p key="b" value="2" datatype="1"/></params></property>)"
            << true << false << QStringList();
        QTest::newRow("animated-effect text") << "text" << R"(<property tag="Phasor"><effectname>Wave</effectname></property>)" << true << false << QStringList();
        QTest::newRow("title") << "title" << R"(<property><effectname>Curtain</effectname><duration>2000000</duration></property>)" << true << true << QStringList();
        QTest::newRow("split screen") << "split" << R"(<property><element><c name="a" maskfile="m.png"/></element></property>)" << true << true << QStringList();
    }

    // Two instances of one descriptor and a clone read alike, and are separate objects down to their children.
    void instancesAndClones()
    {
        QFETCH(QString, kind);
        QFETCH(QString, xml);
        QFETCH(bool, instanceHasDescriptor);
        QFETCH(bool, cloneHasDescriptor);
        QFETCH(QStringList, cloneDiffers);
        // Takes the list by value and returns it without the lines that begin with one of the
        // row's prefixes. Matching is at the start of a line, so "length=" drops the object's own
        // length but not that of a child, whose line starts with "child{". With no prefixes the
        // list comes back whole.
        auto kept = [&cloneDiffers](QStringList lines) {
            for (const QString &prefix : cloneDiffers)
                lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }),
                            lines.end());
            return lines;
        };
        // Declared before the instances and so destroyed after them, which keeps the pointers they
        // hold to it valid.
        auto descriptor = load(kind, xml);
        QVERIFY(descriptor);
        std::unique_ptr<QGMTMIObjectData> first(descriptor->createData());
        std::unique_ptr<QGMTMIObjectData> second(descriptor->createData());
        // Both instances are alive at this point, so different addresses prove that createData
        // does not hand out a shared object.
        QVERIFY(first && second && first.get() != second.get());
        QCOMPARE(first->resourceType(), descriptor->resourceType());
        // Saved as text, so it stays a fixed reference after the objects it describes are changed
        // or destroyed.
        const QStringList records = readRecords(first.get());
        QCOMPARE(readRecords(second.get()), records);
        // Compares two booleans, so a row with false only says that the pointer is not this
        // descriptor; it does not say that it is null.
        QCOMPARE(first->descriptor() == descriptor.get(), instanceHasDescriptor);

        std::unique_ptr<QGMTMIObjectData> copy(first->clone(0));
        QVERIFY(copy);
        QCOMPARE(copy->resourceType(), first->resourceType());
        // The same prefixes are removed from both sides, otherwise the lists would differ in
        // length.
        QCOMPARE(kept(readRecords(copy.get())), kept(records));
        QCOMPARE(copy->descriptor() == descriptor.get(), cloneHasDescriptor);
        // Equal lines alone would also hold for a clone that shares its children, so each pair of
        // children is checked to be two objects.
        if (first->items()) {
            QCOMPARE(copy->items()->size(), first->items()->size());
            for (int i = 0; i < first->items()->size(); ++i)
                QVERIFY(copy->items()->at(i) != first->items()->at(i));
        }
        // Changing the copy leaves the original as it was.
        dynamic_cast<QGMTMResourceData *>(copy.get())->setName("changed");
        // The second instance must read the same after the copy was renamed and the first was
        // destroyed. Data shared between them, or owned by the first, would show here.
        first.reset();
        QCOMPARE(readRecords(second.get()), records);
    }

    void areaToolRecords_data()
    {
        QTest::addColumn<QString>("xml");
        // The whole expected line as readRecords writes it, including the defaults of fields the
        // tool must not touch.
        QTest::addColumn<QString>("record");
        // mosaic, magnify, offsets Y U V, blur, sharpen, smooth, b s c h, red blue green, effect, strength, w h x y
        QTest::newRow("magnify truncates") << R"(<property tag="Magnify"><magnify>150.9</magnify></property>)"
                                           << "tool=0.050000000000000003,150,0,0,0,0,0,0,100,100,100,0,0,0,0,,0,0,0,0,0";
        // With no offsets in its XML the tool writes 2147483647, the largest 32-bit signed int, in
        // all three of them instead of leaving the caller's 0.
        QTest::newRow("colour invert never set") << R"(<property tag="ColorNot"/>)"
                                                 << "tool=0.050000000000000003,150,2147483647,2147483647,2147483647,0,0,0,100,100,100,0,0,0,0,,0,0,0,0,0";
        // #FF8000 is red 255, green 128 and blue 0, and reads 255,0,128 because blue is written
        // before green. The hue 5 and the U offset 2 come from their own tags, and the rectangle
        // without tags is 1 by 1 at 0,0.
        QTest::newRow("colour filter hands its colour, not the balance")
            << R"(<property tag="ColorFilter"><Color>#FF8000</Color><hue>5</hue><offset_u>2</offset_u></property>)"
            << "tool=0.050000000000000003,150,0,2,0,0,0,0,100,100,100,5,255,0,128,,0,1,1,0,0";
        // The missing name leaves two commas side by side. Like the colour filter it reports a 1
        // by 1 rectangle, while the regional tools without one report 0 by 0.
        QTest::newRow("effect filter without a name") << R"(<property tag="EffectFilter"/>)"
                                                      << "tool=0.050000000000000003,150,0,0,0,0,0,0,100,100,100,0,0,0,0,,0,1,1,0,0";
        QTest::newRow("mosaic with its rectangle")
            << R"(<property tag="Mosaic"><posx>0.1</posx><posy>0.2</posy><width>0.3</width><height>0.4</height><mosaic>0.08</mosaic></property>)"
            << "tool=0.080000000000000002,150,0,0,0,0,0,0,100,100,100,0,0,0,0,,0,0.29999999999999999,0.40000000000000002,0.10000000000000001,0.20000000000000001";
        // Only the sharpen field changes, to 0.18, written as 0.17999999999999999. Blur and smooth
        // keep the caller's 0, as this tool does not write them.
        QTest::newRow("smooth, sharpen and blur start at their own values") << R"(<property tag="Sharpen"/>)"
                                                                              << "tool=0.050000000000000003,150,0,0,0,0,0.17999999999999999,0,100,100,100,0,0,0,0,,0,0,0,0,0";
    }

    // Each tool writes its rectangle and its own fields; the caller's values stay in the others.
    void areaToolRecords()
    {
        QFETCH(QString, xml);
        QFETCH(QString, record);
        // Picks the manager by a case-sensitive search of the XML: ColorFilter and EffectFilter go
        // to the filter manager, Magnify, ColorNot, Mosaic and Sharpen to the regional one. A
        // regional row must not contain the word "Filter" anywhere.
        const bool filter = xml.contains("Filter");
        auto descriptor = load(filter ? "filter" : "regional", xml);
        std::unique_ptr<QGMTMIObjectData> tool(descriptor->createData());
        const QStringList records = readRecords(tool.get());
        // Looks for the line as a whole, so every field has to match; on failure all the lines are
        // printed for comparison.
        QVERIFY2(records.contains(record), qPrintable(records.join("\n")));
        // A null target must be refused with false and not written to.
        QVERIFY(!tool->readAreaToolSetting(nullptr, 0));
    }

    void textStyles()
    {
        // The four margins have different values, so the check below can tell which side ends up
        // in which place of the array.
        auto descriptor = load("text", R"(<property tag="Common"><effectname>Plain</effectname><textmargin left="1" top="2" right="3" bottom="4"/></property>)");
        auto plain = instance<QGMTMCommonTextData>(descriptor.get());
        QGMTMTextSetting setting;
        QVERIFY(plain->readTextSetting(setting, 0));
        QCOMPARE(setting.effectKind, 34);
        QCOMPARE(setting.effectName, QString("Sample")); // the style's own name: the item's title
        // The array holds left, right, top, bottom, while the XML gives left, top, right, bottom.
        // Hence 1, 2, 3, 4 in the item file become 1, 3, 2, 4.
        QCOMPARE(QVector<double>(setting.textMargin, setting.textMargin + 4), (QVector<double>{1, 3, 2, 4}));

        // Background sizes are cut to whole numbers, not rounded, so 199.9 becomes 199. Negative
        // ones become 0.
        plain->setBackgroundWidth(199.9);
        QCOMPARE(plain->backgroundWidth(), 199.0);
        plain->setBackgroundHeight(-3);
        QCOMPARE(plain->backgroundHeight(), 0.0);
        // Both fields are set away from their defaults before the reset. The font size goes back
        // to 28, but the shadow angle keeps its 30, so resetStyle does not touch every field.
        plain->shadowAngle = 30;
        plain->fontSize = 50;
        plain->resetStyle();
        QCOMPARE(plain->shadowAngle, 30);
        QCOMPARE(plain->fontSize, 28);

        // Here the effect name comes from the property, "Type", and not from the title as in the
        // plain style above.
        auto effect = load("text", R"(<property tag="SubEff"><effectname>Type</effectname></property>)");
        auto sub = instance<QGMTMSubEffTextData>(effect.get());
        QGMTMTextSetting subSetting;
        QVERIFY(sub->readTextSetting(subSetting, 0));
        QCOMPARE(subSetting.effectKind, 1);
        QCOMPARE(subSetting.effectName, QString("Type"));

        // The base text class has no style to give and answers false; the derived classes tested
        // above supply it.
        auto base = std::make_unique<QGMTMTextData>();
        QVERIFY(!base->readTextSetting(setting, 0));
        auto title = load("title", "<property/>");
        std::unique_ptr<QGMTMIObjectData> titleData(title->createData());
        QVERIFY(!titleData->readHeadTailSetting(nullptr, 0));
    }

    void transitionsAndBehaviours()
    {
        // The mask key is the resource id and the alpha file's name; the folder plays no part.
        QVERIFY(QDir().mkpath(m_media.filePath("wipes")));
        // A 32 by 16 grey ramp, with each column 8 brighter than the one before, from 0 at the
        // left to 248 at the right. Width and height differ, so swapped sizes would be noticed.
        QVERIFY(samples::make(m_media.filePath("wipes/wipe.png"),
                              {"-f", "lavfi", "-i", "nullsrc=s=32x16,format=gray,geq=lum='X*8'", "-frames:v", "1"}));
        // The file sits in a subfolder on purpose: the key expected below is "fade01+wipe.png",
        // without "wipes/".
        auto wipe = load("transition", R"(<property><alphaFile>wipes/wipe.png</alphaFile><alphaFileType>1</alphaFileType></property>)",
                         m_media.path(), "fade01");
        auto *info = dynamic_cast<QGMTMTransitionsInfo *>(wipe.get());
        QCOMPARE(info->alphaDataId, QString("fade01+wipe.png"));
        auto data = instance<QGMTMTransitionsData>(wipe.get());
        TransitionMotionParams params;
        QVERIFY(data->readMotionSetting(&params, 0));
        QCOMPARE(params.alphaImage.width, 32);
        QCOMPARE(params.alphaImage.height, 16);
        // Asking the image manager for the same key returns the very same pixel pointer, so the
        // instance hands out the manager's copy of the mask and does not load one of its own.
        QCOMPARE(params.alphaImage.data, QGMTMImageDataMgr::instance()->imageData("fade01+wipe.png", info->alphaFile, 1).data);

        // A transition without a mask file is still valid. Its key is empty, and the read succeeds
        // with no pixels and a width of 0.
        auto plain = load("transition", "<property><motionname>Cut</motionname></property>", "/lib", "cut01");
        auto plainData = instance<QGMTMTransitionsData>(plain.get());
        QVERIFY(plainData->alphaDataId.isEmpty());
        TransitionMotionParams none;
        QVERIFY(plainData->readMotionSetting(&none, 0));
        QCOMPARE(none.alphaImage.data, nullptr);
        QCOMPARE(none.alphaImage.width, 0);

        auto behaviour = load("behaviour", "<property><delay>500000</delay></property>");
        auto motion = instance<QGMTMBehaviourAniData>(behaviour.get());
        QCOMPARE(motion->delay, qint64(500000));
        QVERIFY(!motion->bBuiltIn);
        // Set by hand because a loaded behaviour starts with it false, so a clone that only took
        // the defaults would otherwise pass unnoticed.
        motion->bBuiltIn = true;
        std::unique_ptr<QGMTMBehaviourAniData> copy(dynamic_cast<QGMTMBehaviourAniData *>(motion->clone(0)));
        QVERIFY(copy->bBuiltIn);
        QCOMPARE(copy->delay, qint64(500000));
    }

    void keyframes()
    {
        auto empty = load("keyframe", "<property/>");
        std::unique_ptr<QGMTMIObjectData> data(empty->createData());
        // Starts with one point in it, so finding the list empty afterwards shows that the read
        // replaces the caller's points even when it has none to give.
        QGMTMKeyframePoints points{KeyframeMotionPoint()};
        QVERIFY(data->readKeyframes(&points, 0));
        QVERIFY(points.isEmpty());
        QVERIFY(!data->readKeyframes(nullptr, 0));
        // The item's title is "Sample", yet a keyframe instance does not take it as its name.
        QCOMPARE(dynamic_cast<QGMTMResourceData *>(data.get())->name(), QString()); // no name of its own
    }

    void animatedElementSources_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::newRow("picture only") << false;
        QTest::newRow("with sound") << true;
    }

    // The element's player and sources are made on createSource, replaced on the next and released once.
    void animatedElementSources()
    {
        QFETCH(bool, withSound);
        // The pictures and sounds are real files made for each row, so the sources are built from
        // media that exists.
        QVERIFY(samples::make(m_media.filePath("star.png"), {"-f", "lavfi", "-i", "color=c=yellow:s=32x32", "-frames:v", "1"}));
        QVERIFY(samples::make(m_media.filePath("ding.wav"), {"-f", "lavfi", "-i", "sine=f=880:d=0.5"}));
        // Without sound the audioinfo tag is missing altogether; the same flag then decides
        // whether an audio record and an audio source are expected.
        const QString sound = withSound ? R"(<audioinfo filename="ding.wav" channels="1" samplerate="44100"/>)" : "";
        auto descriptor = load("element", R"(<property tag="animation"><imageinfo filename="star.png" width="32" height="32"/>)" + sound +
                                              "<duration>1000000</duration></property>", m_media.path());
        // Counted with only the descriptor loaded, so whatever is added after this belongs to the
        // instance.
        const int before = vlEngineLiveHandles(0);
        {
            // Lives in an inner block so that its destructor has run before the last count. The
            // block never passes the real player to releaseSource, so cleaning up is left to the
            // destructor.
            auto element = instance<QGMTMElementAniData>(descriptor.get());
            ResourceMediaInfo audio;
            QCOMPARE(element->readAudioSetting(audio, 0), withSound);
            vl_handle player = element->createSource(QSize());
            QVERIFY(player);
            QVERIFY(element->videoSource());
            QCOMPARE(element->audioSource() != nullptr, withSound);
            // The count with one full set of player and sources, used as the reference for the two
            // steps that follow.
            const int live = vlEngineLiveHandles(0);
            // A handle 8 bytes past the real one, which must be compared and ignored but never
            // dereferenced. The player stays in place and the live count does not move.
            element->releaseSource(reinterpret_cast<vl_handle>(quintptr(player) + 8)); // not its player
            QCOMPARE(element->player(), player);
            QCOMPARE(vlEngineLiveHandles(0), live);
            // A second call must release the first set before or after making the new one. If it
            // did not, the count would rise above the reference.
            QVERIFY(element->createSource(QSize())); // replaces, leaking nothing
            QCOMPARE(vlEngineLiveHandles(0), live);
        }
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

    // Sizes and sound formats of an item file are bounded before the engine allocates by them.
    void animatedElementAbsurdSizes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::newRow("zero size") << R"(width="0" height="32")";
        // 4000000000 does not fit a 32-bit signed int, whose largest value is 2147483647, so this
        // row also covers what happens when the attribute is converted.
        QTest::newRow("huge size") << R"(width="4000000000" height="9000")";
        QTest::newRow("negative size") << R"(width="-32" height="32")";
    }

    void animatedElementAbsurdSizes()
    {
        QFETCH(QString, attributes);
        // The sound format is as extreme as the size, so a refusal must come without the engine
        // being asked for two billion channels.
        auto descriptor = load("element", QStringLiteral(R"(<property tag="animation"><imageinfo filename="star.png" %1/>)"
                                                         R"(<audioinfo filename="x.wav" channels="2000000000" samplerate="-1"/></property>)")
                                              .arg(attributes));
        const int before = vlEngineLiveHandles(0);
        auto element = instance<QGMTMElementAniData>(descriptor.get());
        // A size that cannot be used gives no player at all, and the count after the reset shows
        // that no half-built part is left behind.
        QCOMPARE(element->createSource(QSize()), nullptr);
        element.reset();
        QCOMPARE(vlEngineLiveHandles(0), before);

        // A tiny picture with an absurd channel count still builds, with a bounded sound format.
        auto sane = load("element", R"(<property tag="animation"><imageinfo filename="star.png" width="8" height="8"/>)"
                                    R"(<audioinfo filename="x.wav" channels="2000000000" samplerate="-1"/></property>)");
        auto ok = instance<QGMTMElementAniData>(sane.get());
        QVERIFY(ok->createSource(QSize()));
        // Destroyed explicitly before the count, since the player it made is released only with
        // it.
        ok.reset();
        QCOMPARE(vlEngineLiveHandles(0), before);
    }
};

LIBRARY_TEST_MAIN(TestLibraryKinds)
#include "tst_library_kinds.moc"
