// Companions inside a project: the settings of an edited combined text and its opening and closing items, kept
// beside the resource's item element by the registered creator; what a damaged or hand-edited element reads as.

#include "ResourceItemFixture.h"

#include "engine/QMediaBlockCreator.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QTMResourceExCreator.h"

using namespace itemtest;

using Edit = std::function<void(QDomElement &)>;
// QTest::addColumn and QFETCH pass values through QVariant, which needs the function types
// declared as metatypes. The next line spells its type out because the alias Factory is defined
// further down.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(std::function<QGMTMIObjectData *()>)

namespace {

// The caller takes over the returned object; withCompanion() puts it in a unique_ptr. The umlaut
// in the name takes a non-ASCII character through saving and reading.
QGMTMTextCombinerData *combination()
{
    auto *d = new QGMTMTextCombinerData;
    d->setName(QString::fromUtf8("Bauchbinde für Köln"));
    d->setDuration(4000000);
    d->setFileWidth(1280);
    d->setFileHeight(720);
    QGMTMGeometry layout{15, 0.1, 0.7, 0.8, 0.2};
    d->setGeometry(&layout, false);
    return d;
}

// Serves for opening and closing items alike. Which of the two an item is depends on the record
// member that holds it, not on the item.
QGMTMIObjectData *title(const QString &name, const QString &effect)
{
    QGMTMTextHeadTailInfo info;
    info.setTitle(name);
    info.setDuration(2000000);
    info.titleEffect.effectName = effect;
    return info.createData();
}

using Factory = std::function<QGMTMIObjectData *()>;

// A companion as the project layer makes one for an edited clip: the clip's description for a 1280 x 720 project
// with every record it has changed, and the items asked for.
QGMTMConfigExParser *companionFor(QGMTMIObjectData *resource, bool head, bool tail)
{
    // The record is filled here and handed to the parser that is returned; nothing in this
    // function deletes it.
    auto *record = new QGMTMConfigExData;
    QMediaFormatInfo format;
    format.width = 1280;
    format.height = 720;
    QBaseGMBlockInfo block;
    // QVERIFY cannot be used in a function that returns a value, because it leaves with a bare
    // return. A failure is therefore just logged, and the calling test notices it by the missing
    // records.
    if (!initMediaBlockInfo(resource, &format, &record->mediaInfo, &block))
        qWarning("resource not described");
    QVideoSettingData v;
    // videoData(), audioData() and textData() return false when the clip's kind has no such
    // record. One helper can thus serve all kinds: a video gets the first two blocks, a plain text
    // just the last.
    if (record->mediaInfo.videoData(v)) {
        v.angle = 30;
        // One third has no finite decimal form, so a value written with too few digits does not
        // come back equal.
        v.xpos = 1.0 / 3.0;
        v.alpha = 200;
        // The top bit is set: as an unsigned number this is 4279246896, too large for a signed
        // 32-bit integer, so the colour must be written and read as unsigned.
        v.key_color = 0xff102030u;
        record->mediaInfo.setVideoData(v);
    }
    QAudioSettingData a;
    if (record->mediaInfo.audioData(a)) {
        const double hz[2] = {100, 1000.0 / 3.0}, db[2] = {-3, 0.1};
        a.setEqualizer(2, hz, db);
        a.fadeIn = 250000;
        record->mediaInfo.setAudioData(a);
    }
    QTextSettingData t;
    if (record->mediaInfo.textData(t)) {
        t.text = "Grüße aus Köln";
        t.spacing_h = 0.1 + 0.2;
        record->mediaInfo.setTextData(t);
    }
    record->playWidth = 1280;
    record->playHeight = 720;
    // Without the flag the pointer stays empty, which the saved element shows by having no entry
    // for that item.
    if (head)
        record->headItem.reset(title(QString::fromUtf8("Anfang ä"), "Fly In"));
    if (tail)
        record->tailItem.reset(title("Ende", "Fade"));
    return new QGMTMConfigExParser(record);
}

// The release gives up the reference held since the companion was made, so that the resource's own
// remains and the companion goes when the resource does.
std::unique_ptr<QGMTMIObjectData> withCompanion(bool head = true, bool tail = true,
                                                const Factory &make = [] { return combination(); })
{
    std::unique_ptr<QGMTMIObjectData> r(make());
    QGMTMBaseConfigExParser *c = companionFor(r.get(), head, tail);
    r->setCompanion(c);
    c->release();
    return r;
}

// Gives null for a missing resource, a missing companion or a companion without a record. The
// record belongs to the companion and must not be used after the resource is gone.
QGMTMConfigExData *recordOf(QGMTMIObjectData *r)
{
    return r && r->companion() ? r->companion()->data() : nullptr;
}

// The marker keeps an absent item apart from an item whose name is empty.
QString titleName(const std::unique_ptr<QGMTMIObjectData> &item)
{
    return item ? field(item.get(), "name") : QString("<none>");
}

} // namespace

// The resource reading and writing used here finds its creator through a global instance, so
// m_creator has to be registered before any test saves or opens an item with a companion.
class TestResourceCompanion : public QObject
{
    Q_OBJECT

    QTMResourceExCreator m_creator;
    // Nothing here reads the value; its address alone serves as the context, without which the
    // creator writes no play size.
    int m_context = 0;

private slots:
    void initTestCase()
    {
        vlEngineInit(-1);
        // German writes a decimal comma. Numbers formatted with the default locale would come out
        // as "0,5" and not read back, so the tests run under the locale that would reveal it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_creator.setContext(&m_context);
        QGMTMBaseResourceFileCreator::setInstance(&m_creator);
    }

    // The creator is a member of this object, so the global pointer is cleared before the object
    // is destroyed and the pointer would dangle.
    void cleanupTestCase() { QGMTMBaseResourceFileCreator::setInstance(nullptr); }

    void saveOpenSaveIsIdentical_data()
    {
        QTest::addColumn<Factory>("make");
        // The names of the record elements expected under MediaSettings, in the order they are
        // written.
        QTest::addColumn<QStringList>("records");
        QTest::newRow("combined text") << Factory([] { return combination(); }) << QStringList{"videoInfo"};
        // The plain style: the Box style draws its background picture, which makes its clip a picture text.
        QTest::newRow("text") << Factory([] { return made<QGMTMCommonTextData>("Text", "text.basic.default"); })
                              << QStringList{"textInfo"};
        QTest::newRow("picture") << Factory([] {
            auto *d = new QGMTMPictureData;
            d->setFilePath(userMedia().picture);
            d->setName("photo");
            d->setThumbnail(userMedia().thumbnail);
            d->setDuration(5000000);
            d->setSize(64, 48);
            return d;
        }) << QStringList{"videoInfo"};
        // The one row with two records: video settings first, then audio.
        QTest::newRow("video with sound") << Factory([] {
            auto *d = new QGMTMVideoData;
            d->setFilePath(userMedia().video);
            d->setName("clip");
            d->setThumbnail(userMedia().thumbnail);
            d->setDuration(1000000);
            d->setSize(160, 120);
            return d;
        }) << QStringList{"videoInfo", "audioInfo"};
    }

    void saveOpenSaveIsIdentical()
    {
        QFETCH(Factory, make);
        QFETCH(QStringList, records);
        auto resource = withCompanion(true, true, make);
        const QString first = write(resource.get());
        const QDomElement item = element(first);
        const QDomElement settings = item.firstChildElement("MediaSettings");
        QCOMPARE(settings.attribute("PlayWidth"), QString("1280"));
        QCOMPARE(settings.attribute("PlayHeight"), QString("720"));
        QStringList written;
        for (QDomElement c = settings.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            written << c.tagName();
        // Comparing the whole list checks the order too, and that no record of another kind has
        // been added.
        QCOMPARE(written, records);
        // Everything of a record is written, not only what differs.
        const QDomElement first0 = settings.firstChildElement(records.first());
        QVERIFY(first0.attributes().count() > 15);
        const QDomElement array = item.firstChildElement("HeadTailArray");
        QCOMPARE(array.childNodes().count(), 2);
        // The attribute is spelled "IsHaed" in the saved files, and the reader goes by that
        // spelling. The opening item is written first with 1, the closing one second with 0.
        QCOMPARE(array.firstChildElement("HeadTail").attribute("IsHaed"), QString("1"));
        QCOMPARE(array.lastChildElement("HeadTail").attribute("IsHaed"), QString("0"));

        auto back = read(first);
        QGMTMConfigExData *record = recordOf(back.get());
        QVERIFY(record);
        QCOMPARE(back->companion()->referenceCount(), 1); // the instance's own reference only
        QCOMPARE(record->playWidth, 1280);
        QCOMPARE(record->playHeight, 720);
        QVideoSettingData v;
        if (records.contains("videoInfo")) {
            QVERIFY(record->mediaInfo.videoData(v));
            QCOMPARE(v.angle, 30);
            // QCOMPARE allows doubles a relative difference of about 1 in 10^12. A third cut to
            // six digits, 0.333333, is off by about 1 in 10^6 and fails.
            QCOMPARE(v.xpos, 1.0 / 3.0);
            QCOMPARE(v.key_color, 0xff102030u);
        }
        QAudioSettingData a;
        if (records.contains("audioInfo")) {
            QVERIFY(record->mediaInfo.audioData(a));
            QCOMPARE(a.eq_count, 2);
            QCOMPARE(a.eq_hz[1], 1000.0 / 3.0);
        }
        QTextSettingData t;
        if (records.contains("textInfo")) {
            QVERIFY(record->mediaInfo.textData(t));
            QCOMPARE(t.text, QByteArray("Grüße aus Köln"));
            QCOMPARE(t.spacing_h, 0.1 + 0.2);
        }
        QCOMPARE(titleName(record->headItem), QString::fromUtf8("Anfang ä"));
        QCOMPARE(titleName(record->tailItem), QString("Ende"));
        // Saving what was read must give the same text again, which also covers the attributes not
        // compared one by one above.
        QCOMPARE(write(back.get()), first);
    }

    void savingResetsTheInitialCopies()
    {
        auto resource = withCompanion(false, false);
        QGMTMConfigExData *record = recordOf(resource.get());
        QVideoSettingData changed;
        record->mediaInfo.videoData(changed);
        // The second argument selects the record's initial copy instead of the current one. The
        // edited values are stored there on purpose, with angle 30, so that the reset made by
        // saving can be seen.
        record->mediaInfo.setVideoData(changed, true);
        QTextSettingData text;
        text.text = "kept?";
        // A combined text saves no text record, yet its initial text has to be reset as well.
        record->mediaInfo.setTextData(text, true);
        // What videoData() fills in holds handles that the receiver has to release once it is done
        // with them.
        changed.releaseHandles();

        const QString xml = write(resource.get());
        // Without items only the settings element is added.
        QCOMPARE(element(xml).firstChildElement("HeadTailArray").isNull(), true);
        QVERIFY(!element(xml).firstChildElement("MediaSettings").isNull());
        QVideoSettingData initial;
        QVERIFY(record->mediaInfo.videoData(initial, true));
        // Saving has changed the record in memory: the initial copy is back to its defaults, angle
        // 0 and alpha 255, instead of the edit's 30 and 200.
        QCOMPARE(initial.angle, 0);
        QCOMPARE(initial.alpha, 255);
        initial.releaseHandles();
        QTextSettingData initialText;
        QVERIFY(record->mediaInfo.textData(initialText, true));
        QVERIFY(initialText.text.isEmpty());
        // The current values are the edit's.
        QVideoSettingData current;
        record->mediaInfo.videoData(current);
        QCOMPARE(current.angle, 30);
        current.releaseHandles();
    }

    // Each edit alters the saved element before it is read again. A QDomElement is a handle to a
    // shared node, so changes made through the copies inside the lambdas reach the document.
    void readingEdits_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("companion");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("angle");

        const QString head = QString::fromUtf8("Anfang ä");
        QTest::newRow("as written") << Edit([](QDomElement &) {}) << true << head << "Ende" << 30;
        // A missing or unusable play size costs the whole companion, opening and closing items
        // included. The texts and the angle in such rows are placeholders, since the test stops
        // before comparing them.
        QTest::newRow("no play size") << Edit([](QDomElement &item) {
            QDomElement s = item.firstChildElement("MediaSettings");
            s.removeAttribute("PlayWidth");
            s.removeAttribute("PlayHeight");
        }) << false << "" << "" << 0;
        QTest::newRow("width with letters") << Edit([](QDomElement &item) {
            item.firstChildElement("MediaSettings").setAttribute("PlayWidth", "wide");
        }) << false << "" << "" << 0;
        QTest::newRow("negative height") << Edit([](QDomElement &item) {
            item.firstChildElement("MediaSettings").setAttribute("PlayHeight", "-720");
        }) << false << "" << "" << 0;
        // The items hang on the settings: without that element they are not read, although they
        // are still in the file.
        QTest::newRow("items without settings") << Edit([](QDomElement &item) {
            item.removeChild(item.firstChildElement("MediaSettings"));
        }) << false << "" << "" << 0;
        QTest::newRow("settings without items") << Edit([](QDomElement &item) {
            item.removeChild(item.firstChildElement("HeadTailArray"));
        }) << true << "<none>" << "<none>" << 30;
        // Any number but 0 marks an opening. The closing item "Ende" gets 7, so it replaces the
        // opening read before it and no closing is left.
        QTest::newRow("two openings: the second wins") << Edit([](QDomElement &item) {
            QDomElement array = item.firstChildElement("HeadTailArray");
            array.lastChildElement("HeadTail").setAttribute("IsHaed", "7");
        }) << true << "Ende" << "<none>" << 30;
        // The item whose type is not known is dropped alone; the closing one after it is still
        // read.
        QTest::newRow("unknown item skipped") << Edit([](QDomElement &item) {
            QDomElement array = item.firstChildElement("HeadTailArray");
            array.firstChildElement("HeadTail").firstChildElement("MediaSource").setAttribute("resourcesType", "77");
        }) << true << "<none>" << "Ende" << 30;
        // cloneNode() copies the children too, so the appended element is complete and differs
        // from the first just in its angle. Reading 45 shows that the later one replaced the
        // earlier.
        QTest::newRow("the last settings element counts") << Edit([](QDomElement &item) {
            QDomElement later = item.firstChildElement("MediaSettings").cloneNode().toElement();
            later.firstChildElement("videoInfo").setAttribute("angle", "45");
            item.appendChild(later);
        }) << true << head << "Ende" << 45;
        // The path alone is dropped: the companion, its items and the angle of 30 stay.
        QTest::newRow("reversed copy outside the Reverse folder") << Edit([](QDomElement &item) {
            QDomElement v = item.firstChildElement("MediaSettings").firstChildElement("videoInfo");
            v.setAttribute("bReverse", "1");
            v.setAttribute("reverseFilePath", "/etc/passwd");
        }) << true << head << "Ende" << 30;
        // Unlike a bad play size, a bad number inside a record does not cost the companion; the
        // value reads as 0.
        QTest::newRow("letters in the angle") << Edit([](QDomElement &item) {
            item.firstChildElement("MediaSettings").firstChildElement("videoInfo").setAttribute("angle", "x");
        }) << true << head << "Ende" << 0;
    }

    void readingEdits()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, companion);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(int, angle);

        auto resource = withCompanion();
        QDomDocument document;
        QVERIFY(document.setContent(write(resource.get())));
        QDomElement item = document.documentElement();
        edit(item);
        std::unique_ptr<QGMTMIObjectData> back(readResourceItem(item, QString()));
        // The resource itself has to be read in every row, also where its companion is turned
        // down.
        QVERIFY(back);
        QGMTMConfigExData *record = recordOf(back.get());
        QCOMPARE(record != nullptr, companion);
        if (!record)
            return;
        QCOMPARE(titleName(record->headItem), head);
        QCOMPARE(titleName(record->tailItem), tail);
        QVideoSettingData v;
        QVERIFY(record->mediaInfo.videoData(v));
        QCOMPARE(v.angle, angle);
        // Holds for all rows that get this far; it matters for the one that names a reversed copy
        // outside the folder.
        QVERIFY(v.reverseFilePath.isEmpty());
        v.releaseHandles();
    }

    void withoutContextNoPlaySizeIsWritten()
    {
        QTMResourceExCreator bare;
        QGMTMBaseResourceFileCreator::setInstance(&bare);
        auto resource = withCompanion();
        const QString xml = write(resource.get());
        // The usual creator goes back before the first check. A failing QVERIFY returns at once
        // and would otherwise leave the global instance pointing at the destroyed local one.
        QGMTMBaseResourceFileCreator::setInstance(&m_creator);
        const QDomElement settings = element(xml).firstChildElement("MediaSettings");
        QVERIFY(!settings.isNull());
        QVERIFY(!settings.hasAttribute("PlayWidth") && !settings.hasAttribute("PlayHeight"));
        // The record had a play size in memory, but none was written, so the companion is lost on
        // reading while the resource survives.
        auto back = read(xml);
        QVERIFY(back && !back->companion());
    }

    void nothingToWrite()
    {
        QDomDocument d;
        QDomElement item = d.createElement("MediaSource");
        // There are three ways to have nothing to save: no companion, a companion without a
        // record, and a record of a kind without settings. Each has to return false.
        QVERIFY(!m_creator.saveResource(4096, d, item, nullptr, QString()));
        auto *empty = new QGMTMConfigExParser(nullptr);
        QVERIFY(!m_creator.saveResource(4096, d, item, empty, QString()));
        empty->release();
        // A description of a kind without settings objects.
        auto *record = new QGMTMConfigExData;
        record->mediaInfo.mType = 999;
        auto *odd = new QGMTMConfigExParser(record);
        QVERIFY(!m_creator.saveResource(4096, d, item, odd, QString()));
        odd->release();
        // The refusals must leave the element as it was, without an empty settings element behind.
        QVERIFY(!item.hasChildNodes());
        QVERIFY(!m_creator.readResource(item, nullptr, QString()));
    }

    void clonesAreDeep()
    {
        auto resource = withCompanion();
        QGMTMBaseConfigExParser *copy = resource->companion()->clone();
        QVERIFY(copy);
        // The clone starts with one reference, which belongs to the caller and is given up by the
        // release below.
        QCOMPARE(copy->referenceCount(), 1);
        QGMTMConfigExData *original = recordOf(resource.get());
        QVERIFY(copy->data() != original);
        // The items are copied as objects of their own. Were they shared, they would be gone once
        // the original resource is reset below.
        QVERIFY(copy->data()->headItem && copy->data()->headItem.get() != original->headItem.get());
        resource.reset(); // the original companion goes with its instance
        QCOMPARE(titleName(copy->data()->headItem), QString::fromUtf8("Anfang ä"));
        QVideoSettingData v;
        QVERIFY(copy->data()->mediaInfo.videoData(v));
        QCOMPARE(v.angle, 30);
        v.releaseHandles();
        copy->release();
        auto *empty = new QGMTMConfigExParser(nullptr);
        // Without a record there is nothing to copy and clone() returns null, so callers have to
        // check the result.
        QVERIFY(!empty->clone());
        empty->release();
    }
};

LIBRARY_TEST_MAIN(TestResourceCompanion)
#include "tst_resource_companion.moc"
