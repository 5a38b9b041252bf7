// Opening and closing text items: the items' title effects composed into a text clip's record,
// and the play manager keeping the items of a clip in step with the timeline.
#include "engine/QBaseMediaSettings.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QThirdEffectManager.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"

#include <QtTest>

namespace {

QBaseMediaInfo titleInfo(const QString &effect)
{
    QBaseMediaInfo info;
    info.mType = 16;
    info.mSubType = 5;
    info.mEffectName = effect;
    return info;
}

// The effect engine's form of ASCII text: three bytes per character.
QByteArray encoded(const QByteArray &ascii)
{
    QByteArray out;
    for (char c : ascii)
        out += char(0xE0), out += char(0x80 | (uchar(c) >> 6)), out += char(0x80 | (uchar(c) & 0x3F));
    return out;
}

} // namespace

class TestHeadTail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void composition_data();
    void composition();
    void itemsAndFlags();
    void playManagerKeepsItemsInStep();
};

void TestHeadTail::initTestCase()
{
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestHeadTail::composition_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("want");
    // Zoom In 1 at the top left of a 5 s clip: the opening enters over its 1000 ms (less one 42 ms frame)
    // and hides at the handover; the closing shows from 1000 ms and leaves over the last 1000 ms.
    const QByteArray in = "{\\a10\\alphaff\\fscx30\\fscy30\\pos(0,0)\\t(42,43,\\1a0\\2a0\\3aff\\4a7f)"
                          "\\t(42,1000,0.5,\\fscx100\\fscy100)\\t(1000,1000,0.5,\\fscx30\\fscy30)\\t(1000,1000,\\alphaff)}";
    const QByteArray out = "{\\a10\\alphaff\\fscx30\\fscy30\\pos(0,0)\\t(1000,1001,\\1a0\\2a0\\3aff\\4a7f)"
                           "\\t(1000,1001,0.5,\\fscx100\\fscy100)\\t(4000,5000,0.5,\\fscx30\\fscy30)\\t(5000,5000,\\alphaff)}";
    const QByteArray hi = encoded("Hi");
    QTest::newRow("no items") << QString() << QString() << QByteArray("Hi") << QByteArray("Hi");
    QTest::newRow("opening only") << "Zoom In 1" << QString() << QByteArray("Hi") << in + hi;
    QTest::newRow("closing only, from the text as written") << QString() << "Zoom In 1" << QByteArray("Hi") << out + hi;
    QTest::newRow("both: a newline between") << "Zoom In 1" << "Zoom In 1" << QByteArray("Hi") << in + hi + "\n" + out + hi;
    // A closing effect that produces nothing leaves the text, which here begins with a newline.
    QTest::newRow("closing result begins with a newline") << "Zoom In 1" << "NoSuchTitle" << QByteArray("\nBye")
                                                          << in + encoded("\nBye") + "\nBye";
}

void TestHeadTail::composition()
{
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, want);
    QHeadTailTextManager m(nullptr);
    if (!head.isEmpty())
        m.createItem(titleInfo(head), true)->setEffectTimes(1000000, 3000000, 5000000);
    if (!tail.isEmpty())
        m.createItem(titleInfo(tail), false)->setEffectTimes(1000000, 3000000, 5000000);
    QTextSettingData r;
    r.text = text;
    r.clip_duration = 5000000;
    r.canvas_width = 1920;
    r.canvas_height = 1080;
    QVERIFY(m.composeHeadTail(r));
    QCOMPARE(r.text, want);
}

void TestHeadTail::itemsAndFlags()
{
    QHeadTailTextManager m(nullptr);
    QVERIFY(m.isEmpty());
    QVERIFY(m.isEffectReady());
    QVERIFY(!m.isEffectActive());

    QHeadTailMediaSetting *first = m.createItem(titleInfo("Flash"), true);
    QVERIFY(first && first->isHead());
    QVERIFY(first->thirdEffectManager());
    QCOMPARE(first->thirdEffectManager()->kind(), int(ThirdEffectHeadTail));
    QVERIFY(!m.isEmpty());
    QVERIFY(m.isEffectReady());
    m.setEffectActive(true);
    QVERIFY(m.isEffectActive());
    m.setEffectActive(false);
    QVERIFY(!m.isEffectActive());

    // A second opening item replaces the first; a closing item is its own.
    QHeadTailMediaSetting *second = m.createItem(titleInfo("Flash"), true);
    QCOMPARE(m.item(true), second);
    QHeadTailMediaSetting *closing = m.createItem(titleInfo("Flash"), false);
    QVERIFY(!closing->isHead());
    QCOMPARE(m.item(false), closing);
    m.removeItem(true);
    QVERIFY(!m.item(true));
    QVERIFY(!m.isEmpty());
    m.removeItem(false);
    QVERIFY(m.isEmpty());

    // An item of another sub-kind carries no title effect.
    QBaseMediaInfo plain;
    plain.mType = 16;
    QVERIFY(!m.createItem(plain, true)->thirdEffectManager());
}

void TestHeadTail::playManagerKeepsItemsInStep()
{
    TimelineFixture t(320, 180);
    QTrackItemChunk *track = t.addTrack();
    QBaseMediaInfo info;
    info.mType = 4;
    info.mHasVideo = true;
    QTextSettingData text;
    text.text = "Hello";
    info.setTextData(text);
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, TLMediaText, 0, 6000000, 0, 6000000);
    clip->setHasVideo(true);
    t.tracks->addBlockChunk(track, clip);
    QBaseMediaSettings *settings = t.delegate->mediaSettings(clip);
    QVERIFY(settings && settings->headTailManager());

    QEffectController *effects = clip->effectController();
    QEffectHeadTailChunk *opening = effects->createHeadChunk(1500000);
    QEffectHeadTailChunk *closing = effects->createTailChunk(2000000);
    opening->setVariantData(QVariant::fromValue(titleInfo("Flash")));
    closing->setVariantData(QVariant::fromValue(titleInfo("Flash")));
    t.manager->addedHeadTailChunk(opening);
    t.manager->addedHeadTailChunk(closing);
    QVERIFY(opening->mediaSettings());
    QCOMPARE(settings->headTailManager()->item(true), opening->mediaSettings());
    QCOMPARE(settings->headTailManager()->item(false), closing->mediaSettings());

    // The clip's text now carries both titles' tags.
    QTextSettingData r = text;
    r.clip_duration = clip->duration();
    r.canvas_width = 320;
    r.canvas_height = 180;
    QVERIFY(settings->headTailManager()->composeHeadTail(r));
    const QList<QByteArray> lines = r.text.split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("{\\a10\\pos(") && lines[1].startsWith("{\\a10\\pos("), r.text.constData());

    QVariant copied;
    t.manager->headTailCopyData(opening, copied);
    QVERIFY(copied.canConvert<QBaseMediaInfo>());
    QCOMPARE(copied.value<QBaseMediaInfo>().mEffectParams.value("Offset").value, 0.4);

    // Removed by the user, the opening item is not made again when its clip is refreshed.
    t.manager->removedHeadTailChunk(opening);
    QVERIFY(!opening->mediaSettings());
    QVERIFY(!settings->headTailManager()->item(true));
    QVERIFY(opening->getBool(HEADTAIL_HAVE_DELETED));
    t.manager->refreshBlockData(clip);
    QVERIFY(!opening->mediaSettings());
    QVERIFY(closing->mediaSettings());

    // A closing item that lost its settings some other way is made again.
    t.manager->removedHeadTailChunk(closing);
    closing->setBool(HEADTAIL_HAVE_DELETED, false);
    t.manager->refreshBlockData(clip);
    QVERIFY(closing->mediaSettings());
    QVariant untouched(42);
    t.manager->headTailCopyData(opening, untouched);
    QCOMPARE(untouched.toInt(), 42);
}

QTEST_MAIN(TestHeadTail)
#include "tst_head_tail.moc"
