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
    const QByteArray in = "{\\an5\\fad(800,0)}", out = "{\\an5\\fad(0,800)}";
    QTest::newRow("no items") << QString() << QString() << QByteArray("Hi") << QByteArray("Hi");
    QTest::newRow("opening only") << "TitleFade" << QString() << QByteArray("Hi") << in + "Hi";
    QTest::newRow("closing only, from the text as written") << QString() << "TitleFade" << QByteArray("Hi") << out + "Hi";
    QTest::newRow("both: a newline between") << "TitleFade" << "TitleFade" << QByteArray("Hi") << in + "Hi\n" + out + "Hi";
    // A closing effect that produces nothing leaves the text, which here begins with a newline.
    QTest::newRow("closing result begins with a newline") << "TitleFade" << "NoSuchTitle" << QByteArray("\nBye")
                                                          << in + "\nBye\nBye";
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
    QVERIFY(m.composeHeadTail(r));
    QCOMPARE(r.text, want);
}

void TestHeadTail::itemsAndFlags()
{
    QHeadTailTextManager m(nullptr);
    QVERIFY(m.isEmpty());
    QVERIFY(m.isEffectReady());
    QVERIFY(!m.isEffectActive());

    QHeadTailMediaSetting *first = m.createItem(titleInfo("TitleFade"), true);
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
    QHeadTailMediaSetting *second = m.createItem(titleInfo("TitleFade"), true);
    QCOMPARE(m.item(true), second);
    QHeadTailMediaSetting *closing = m.createItem(titleInfo("TitleFade"), false);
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
    opening->setVariantData(QVariant::fromValue(titleInfo("TitleFade")));
    closing->setVariantData(QVariant::fromValue(titleInfo("TitleFade")));
    t.manager->addedHeadTailChunk(opening);
    t.manager->addedHeadTailChunk(closing);
    QVERIFY(opening->mediaSettings());
    QCOMPARE(settings->headTailManager()->item(true), opening->mediaSettings());
    QCOMPARE(settings->headTailManager()->item(false), closing->mediaSettings());

    // The clip's text now carries both titles' tags.
    QTextSettingData r = text;
    r.clip_duration = clip->duration();
    QVERIFY(settings->headTailManager()->composeHeadTail(r));
    QVERIFY2(r.text.count("\\fad(") == 2, r.text.constData());

    QVariant copied;
    t.manager->headTailCopyData(opening, copied);
    QVERIFY(copied.canConvert<QBaseMediaInfo>());
    QCOMPARE(copied.value<QBaseMediaInfo>().mEffectParams.value("fade").value, 800.0);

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
