// Library resources inside project files: every kind written, read and written again gives the same XML; the
// read rules of each kind; the crop and play-range children; the companion hook; library paths of another
// installation; package folders; thumbnails made while reading.

#include "ResourceItemFixture.h"

#include "library/common/LibraryPaths.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMBaseResourceFileCreator.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "widgets/QGMHelpers.h"

#include <QRegularExpression>

using namespace itemtest;

using Factory = std::function<QGMTMIObjectData *()>;
// QTest::addColumn and QFETCH pass values through QVariant, so the function type has to be known
// to the meta-type system before a data table can hold it.
Q_DECLARE_METATYPE(Factory)

namespace {

// The four numbers differ from each other, so a side written or read in the place of another
// changes the second writing.
void setRect(QGMTMBaseRegionalData *d)
{
    d->rect = {0.1, 0.2, 0.3, 0.4};
}

// The map key is repeated as the parameter's own name. The show name is separate, and a reader
// that finds none falls back to the key.
EffectParam param(int kind, double value, const QString &key, const QString &show)
{
    EffectParam p;
    p.kind = kind;
    p.value = value;
    p.name = key;
    p.showName = show;
    return p;
}

// One parameter of each kind 0, 1 and 2, with values that survive reading. The readers take kind 1
// as a whole number ("2.9" becomes 0) and kind 2 as a flag ("7" becomes 1), so 3 and 1 come back
// unchanged while 12.5 needs kind 0.
EffectParamMap someParams()
{
    return {{"angle", param(0, 12.5, "angle", "Angle")},
            {"count", param(1, 3, "count", "Count")},
            {"soft", param(2, 1, "soft", "Soft")}};
}

// A crop child carries only the fields that differ from a default record, so each value set here
// adds an attribute to the round trip. The colour is the widest 32-bit value and appears in the
// text as -1.
QGMTMCropSetting someCrop()
{
    QGMTMCropSetting crop;
    crop.degree = 90;
    crop.fps = 30;
    crop.crop_width = 0.5;
    crop.croppan_un_left = 0.1;
    crop.color = 0xffffffffu;
    crop.crop_changed = true;
    return crop;
}

// One factory per kind of the dispatch table, each with values that differ from a new instance's.
QList<QPair<QString, Factory>> everyKind()
{
    // The factories that need this path capture it by value, because they run inside the test,
    // long after this function has returned.
    const QString libraryThumb = kLibrary + "/Background/sunset_t.png";
    QList<QPair<QString, Factory>> kinds;
    kinds << qMakePair(QString("background"), Factory([] {
        auto *d = made<QGMTMBackgroundData>("Background", "bg.gradient.sunset");
        d->width = 1920;
        d->height = 1080;
        d->scale = 1.5;
        d->crop = someCrop();
        return d;
    }));
    kinds << qMakePair(QString("element"), Factory([] {
        auto *d = made<QGMTMElementData>("Element", "element.shape.star");
        d->scale = 0.75;
        d->crop.mirror = 1;
        d->crop.crop_top = 0.2;
        return d;
    }));
    kinds << qMakePair(QString("animated element"), Factory([] {
        auto *d = made<QGMTMElementAniData>("Element", "element.animated.bell");
        // An animated element read without loop attributes comes back with video loop on and audio
        // loop off. Both are set the other way here, so a flag that was not stored would show.
        d->bVideoLoop = false;
        d->bAudioLoop = true;
        return d;
    }));
    kinds << qMakePair(QString("filter"), Factory([] {
        auto *d = made<QGMTMFilterData>("Filter", "filter.overlay.vignette");
        // The new layer starts as a copy of the layer the library item brings, or as a default one
        // if the list is empty, since value(0) never fails on an empty list. It is then changed
        // and appended, so the written list holds layers that differ and their order matters.
        QGMTMElementImage extra = d->layers.value(0);
        extra.brightness = 80;
        extra.hue = -10;
        extra.autoCrop = true;
        extra.loop = true;
        extra.mixMode = 3;
        d->layers.append(extra);
        return d;
    }));
    kinds << qMakePair(QString("frame"), Factory([] {
        auto *d = made<QGMTMRahmenData>("Rahmen", "frame.film");
        // Only scale is changed on the second layer. A frame's reader takes size and scale of a
        // layer but passes over loop and hue, so a frame with those set would not be a fair round
        // trip.
        d->layers.append(d->layers.value(0));
        d->layers.last().scale = 0.9;
        return d;
    }));
    kinds << qMakePair(QString("sound effect"), Factory([] {
        return made<QGMTMSoundEffectData>("Audio", "audio.sfx.chime");
    }));
    const QList<QPair<QString, QString>> regional{{"mosaic", "regional.mosaic"},   {"magnify", "regional.magnify"},
                                                  {"colour offset", "regional.invert"}, {"blur", "regional.blur"},
                                                  {"sharpen", "regional.sharpen"}, {"smooth", "regional.smooth"},
                                                  {"colour", "regional.color"},   {"balance", "regional.balance"}};
    // One factory serves all regional kinds. It sets the rectangle they share, then tries a cast
    // for each class with values of its own; a cast that does not fit gives null and is skipped.
    for (const auto &r : regional) {
        // Copied out of the pair so that the lambda can hold it by value; the loop variable and
        // the table are gone when the factory runs.
        const QString id = r.second;
        kinds << qMakePair(r.first, Factory([id] {
            auto *d = made<QGMTMBaseRegionalData>("Regional", id);
            setRect(d);
            if (auto *m = dynamic_cast<QGMTMMagnifyData *>(d))
                m->magnification = 220;
            // Only the part holding the three offsets is assigned, through its base type, so the
            // rectangle set just before stays as it is.
            if (auto *n = dynamic_cast<QGMTMColorNotData *>(d))
                *static_cast<QGMTMColorNotValues *>(n) = {-3, 4, 5};
            if (auto *c = dynamic_cast<QGMTMColorData *>(d)) {
                c->red = 10;
                c->green = -20;
                c->hue = 30;
            }
            return static_cast<QGMTMIObjectData *>(d);
        }));
    }
    kinds << qMakePair(QString("colour filter"), Factory([] {
        auto *d = made<QGMTMColorFilterData>("Filter", "filter.color.warm");
        setRect(d);
        d->filterColor = QColor(255, 128, 0);
        d->offsetU = 3;
        d->brightness = 120;
        return d;
    }));
    kinds << qMakePair(QString("effect filter"), Factory([] {
        auto *d = made<QGMTMEffectFilterData>("Filter", "filter.effect.sepia");
        d->strength = 7;
        return d;
    }));
    kinds << qMakePair(QString("text"), Factory([] {
        auto *d = made<QGMTMCommonTextData>("Text", "text.basic.box");
        d->textMargin[0] = 1;
        d->textMargin[3] = 4.5;
        d->imageMargin[1] = 0.25;
        d->setBackgroundWidth(300);
        d->setPlayRange(12.5, 40);
        return d;
    }));
    kinds << qMakePair(QString("user audio"), Factory([] {
        // Made directly and not from the library, because user media has no library entry. The
        // trim range, 100000 plus 500000, stays inside the duration of 1000000.
        auto *d = new QGMTMAudioData;
        d->setFilePath(userMedia().audio);
        d->setName("tone");
        d->setThumbnail(userMedia().thumbnail);
        d->setDuration(1000000);
        d->setTrimStartTime(100000);
        d->setTrimLength(500000);
        d->setPlayRange(10, 50);
        return d;
    }));
    kinds << qMakePair(QString("user picture"), Factory([] {
        auto *d = new QGMTMPictureData;
        d->setFilePath(userMedia().picture);
        d->setName("photo");
        // The thumbnail has to be a file that exists. For a picture or a video whose stored
        // thumbnail is gone, reading makes a new one in the cache, and the second writing would
        // then carry another path than the first.
        d->setThumbnail(userMedia().thumbnail);
        d->setDuration(5000000);
        d->setSize(64, 48);
        d->setScale(2);
        d->setCropSetting(someCrop());
        d->setPlayRange(0.1, 99.9);
        return d;
    }));
    kinds << qMakePair(QString("user video"), Factory([] {
        auto *d = new QGMTMVideoData;
        d->setFilePath(userMedia().video);
        d->setName("clip");
        d->setThumbnail(userMedia().thumbnail);
        // Duration, trim start and trim length are three different numbers, with 40000 plus 800000
        // inside 1000000, so an exchange of two of them changes the text.
        d->setDuration(1000000);
        d->setTrimStartTime(40000);
        d->setTrimLength(800000);
        d->setSize(160, 120);
        d->setAspectRatio(4, 3);
        d->setScale(1.25);
        d->setCropSetting(someCrop());
        d->setPlayRange(1.0 / 3.0, 50);
        return d;
    }));
    kinds << qMakePair(QString("transition"), Factory([] {
        QGMTMTransitionsInfo info;
        info.setTitle("Wipe");
        info.motionName = "wipe";
        info.params = someParams();
        info.motionDuration = 2000000;
        info.acceleration = 0.25;
        info.alphaFile = kLibrary + "/Element/star.png";
        info.alphaFileType = 1;
        // Transitions, behaviours, titles and effect texts are built through their information
        // object's createData, which hands a new instance to the caller. Fields set after this
        // call, such as alphaDataId here and bBuiltIn for the behaviour, are set on the instance
        // itself.
        auto *d = static_cast<QGMTMTransitionsData *>(info.createData());
        d->alphaDataId = "transition.wipe+star.png";
        return d;
    }));
    kinds << qMakePair(QString("behaviour"), Factory([] {
        QGMTMBehaviourAniInfo info;
        info.motionName = "bounce";
        info.params = someParams();
        info.motionDuration = 1500000;
        info.startTime = 2500000;
        info.bloop = true;
        info.loopcount = 3;
        info.delay = 100;
        info.bReverseStart = true;
        auto *d = static_cast<QGMTMBehaviourAniData *>(info.createData());
        d->bBuiltIn = true;
        return d;
    }));
    kinds << qMakePair(QString("title"), Factory([libraryThumb] {
        QGMTMTextHeadTailInfo info;
        info.setTitle("Opening");
        info.setThumbnailPath(libraryThumb);
        info.setDuration(3000000);
        info.titleEffect.effectName = "fade";
        info.titleEffect.params = someParams();
        return info.createData();
    }));
    // Both classes get the same values, so these two rows differ in the class and the type code
    // alone. The information object is destroyed when the factory returns, so the instance it made
    // has to stand on its own.
    for (const bool phasor : {false, true}) {
        kinds << qMakePair(QString(phasor ? "phasor text" : "sub-effect text"), Factory([phasor] {
            std::unique_ptr<QGMTMSubEffTextInfo> info(phasor ? new QGMTMPhasorTextInfo : new QGMTMSubEffTextInfo);
            info->setTitle("Wave");
            info->effectName = "wave";
            info->subEffKind = 2;
            info->effectParams = someParams();
            info->textColor = 0xff112233u;
            info->outlineSize = 1.5;
            info->bold = 1;
            return info->createData();
        }));
    }
    kinds << qMakePair(QString("split screen"), Factory([] {
        auto *d = made<QGMTMSplitScreenData>("SplitScreen", "split.four.grid");
        d->setPlayDuration(5000000);
        d->setResolution(QSize(1280, 720));
        auto *m = new QGMSSSplitScreenManager;
        m->setResolution(QSize(1280, 720));
        m->setSplitScreenName("Grid");
        // Deliberately not the 5000000 of the resource. A composition without a duration of its
        // own takes the resource's when read, so with equal numbers a duration that was never
        // written would go unnoticed.
        m->setPlayDuration(4000000);
        m->setBackgroundColor(QColor(10, 20, 30));
        // The caller owns these cells. The first gets picture and sound settings and the last gets
        // the drag mask, so settings that land on the wrong cell change the second writing.
        QGMSSSplitScreenInfoList cells = splitScreenCells(d, QSize(1280, 720));
        QGMSSImageSetting picture = cells.first()->imageSetting();
        picture.angle = 90;
        picture.hue = -20;
        picture.sharpen = 0.1;
        picture.filewidth = -1;
        cells.first()->setImageSetting(picture);
        QGMSSAudioSetting sound = cells.first()->audioSetting();
        sound.volume = 50;
        cells.first()->setAudioSetting(sound);
        cells.last()->setDragMask(true);
        m->setScreenInfos(cells);
        // The list is deleted right after it was handed over, while the manager is still written
        // later. This holds only as long as setScreenInfos keeps copies and not the pointers. The
        // manager itself is passed to the resource and not deleted here.
        qDeleteAll(cells);
        d->setComposition(m);
        return d;
    }));
    kinds << qMakePair(QString("text combination"), Factory([libraryThumb] {
        auto *d = new QGMTMTextCombinerData;
        d->setName("Lower third");
        d->setThumbnail(libraryThumb);
        d->setDuration(4000000);
        d->setFileWidth(1280);
        d->setFileHeight(720);
        QGMTMGeometry layout{15, 0.1, 0.7, 0.8, 0.2};
        QGMTMGeometry display{-5, 0.05, 0.65, 0.9, 0.25};
        // The flag chooses which of the two geometries is set: false for the layout, true for the
        // display one. Both records are locals passed by address, so their values must be taken
        // during the call. No number occurs in both, which keeps an exchange visible.
        d->setGeometry(&layout, false);
        d->setGeometry(&display, true);
        return d;
    }));
    return kinds;
}

// A creator that stores a marker child for every companion and counts its reads.
class MarkingCreator : public QGMTMBaseResourceFileCreator
{
public:
    // Each entry joins the folder the marker was saved with and the folder given to this read, as
    // in "/pkg|/pkg2". One string thus proves that the stored child was visible here and which
    // folder arrived.
    bool readResource(const QDomElement &item, QGMTMIObjectData *, const QString &folder) override
    {
        reads << item.firstChildElement("companion").attribute("folder") + "|" + folder;
        return true;
    }
    // The marker records the arguments it was called with, so the test can check the type code and
    // the folder from the XML alone. The companion itself is not looked at.
    bool saveResource(int type, QDomDocument &document, QDomElement &item, QGMTMBaseConfigExParser *,
                      const QString &folder) override
    {
        QDomElement marker = document.createElement("companion");
        marker.setAttribute("type", type);
        marker.setAttribute("folder", folder);
        item.appendChild(marker);
        return true;
    }
    QStringList reads;
};

// Adds nothing to its base. The tests need only an instance to attach, because the marking creator
// never looks inside it.
class Companion : public QGMTMBaseConfigExParser
{
};

// Plain files only, by name and without the folder, so the caller can put either the source or the
// target folder in front.
QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with a twin ending in _data
// is run once for each row that twin adds, and the column names there must match the QFETCH names
// exactly.
class TestResourceItems : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, and a failure here keeps them from running. The German
    // default locale has a decimal comma, so number formatting that follows the locale shows up in
    // the written XML. The media files are checked here because later tests write their paths,
    // copy them or make pictures from them.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(QFileInfo::exists(userMedia().video));
        QVERIFY(QFileInfo::exists(userMedia().audio));
        QVERIFY(QFileInfo::exists(userMedia().picture));
    }

    // The table holds factories and not instances, so each row builds its object inside the test
    // that then owns it.
    void writeReadWriteGivesTheSameXml_data()
    {
        QTest::addColumn<Factory>("make");
        for (const auto &kind : everyKind())
            QTest::newRow(qPrintable(kind.first)) << kind.second;
    }

    // Writes an instance, reads the text and writes the result again. The check for decimal commas
    // looks only right after an opening quote, with an optional minus: "0,5 is caught, while
    // rectangle or colour text such as "(0.1,0.2,0.3,0.4)" begins with a bracket and passes.
    void writeReadWriteGivesTheSameXml()
    {
        QFETCH(Factory, make);
        std::unique_ptr<QGMTMIObjectData> original(make());
        QVERIFY(original);
        const QString first = write(original.get());
        QVERIFY2(first.contains("resourcesType=\"" + QString::number(original->resourceType()) + "\""),
                 qPrintable(first));
        // A German locale would write 0,5: every number must still be in the C form.
        QVERIFY2(!QRegularExpression("=\"-?\\d+,\\d").match(first).hasMatch(), qPrintable(first));

        std::unique_ptr<QGMTMIObjectData> back = read(first);
        QVERIFY(back);
        QCOMPARE(back->resourceType(), original->resourceType());
        // The type code alone could match although another class was made, so the dynamic type is
        // compared too. The names are compared because QCOMPARE can print them on failure.
        QCOMPARE(typeid(*back).name(), typeid(*original).name());
        // Texts are compared, not objects, so this shows that the written form is stable. That
        // doubles come back with their full precision is checked separately in
        // cropChildWritesOnlyChanges.
        QCOMPARE(write(back.get()), first);
    }

    // Sizes and numbers the readers take as int: read, written, read and written again give the same text.
    void hostileValuesStayAsFirstWritten_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("written"); // in the first writing
        // The readers take these sizes as signed int. "-1" fits and is kept, while "4294967295" in
        // the next row does not fit, reads as 0 and is written as 0.
        QTest::newRow("element width -1") << "<i resourcesType=\"4\" width=\"-1\" height=\"7\"/>" << "width=\"-1\"";
        QTest::newRow("element width 2^32-1") << "<i resourcesType=\"4\" width=\"4294967295\"/>" << "width=\"0\"";
        QTest::newRow("background height -1") << "<i resourcesType=\"2\" width=\"5\" height=\"-1\"/>"
                                              << "height=\"-1\"";
        QTest::newRow("text size and shadow blur below 0")
            << "<i resourcesType=\"8193\" fontSize=\"-1\" ShadowBlur=\"-2\"/>" << "ShadowBlur=\"-2\"";
        QTest::newRow("filter blend -1") << "<i resourcesType=\"8\"><element_list><element fileName=\"a.png\" "
                                            "mix_mode=\"-1\"/></element_list></i>"
                                         << "mix_mode=\"-1\"";
    }

    // The first writing may differ from the input, since a number that does not parse is settled
    // on the first read. From then on nothing may change, so the second writing must equal the
    // first.
    void hostileValuesStayAsFirstWritten()
    {
        QFETCH(QString, xml);
        QFETCH(QString, written);
        std::unique_ptr<QGMTMIObjectData> first = read(xml);
        QVERIFY(first);
        const QString once = write(first.get());
        QVERIFY2(once.contains(written), qPrintable(once));
        std::unique_ptr<QGMTMIObjectData> second = read(once);
        QVERIFY(second);
        QCOMPARE(write(second.get()), once);
    }

    // The code is read as decimal text. "0257" is therefore 257 and not an octal number, and
    // "0x101" gives nothing although it would be 257 in hexadecimal. Codes 1, 32 and 2048 are
    // numbers the reader makes no instance for. The last column uses 0 for a null result.
    void dispatchByTypeCode_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("type"); // 0: nothing is made
        QTest::newRow("257") << "<i resourcesType=\"257\"/>" << 257;
        QTest::newRow("0257") << "<i resourcesType=\"0257\"/>" << 257;
        QTest::newRow("0x101") << "<i resourcesType=\"0x101\"/>" << 0;
        QTest::newRow("abc") << "<i resourcesType=\"abc\"/>" << 0;
        QTest::newRow("media base") << "<i resourcesType=\"1\"/>" << 0;
        QTest::newRow("text base") << "<i resourcesType=\"32\"/>" << 0;
        QTest::newRow("keyframe motion") << "<i resourcesType=\"2048\"/>" << 0;
        QTest::newRow("no attribute") << "<i fileName=\"a\"/>" << 0;
        // The attribute is decimal and the expected value hexadecimal: 134218240 is 0x8000000 plus
        // 0x200.
        QTest::newRow("colour balance") << "<i resourcesType=\"134218240\"/>" << 0x8000200;
        QTest::newRow("phasor text") << "<i resourcesType=\"8196\"/>" << 8196;
    }

    void dispatchByTypeCode()
    {
        QFETCH(QString, xml);
        QFETCH(int, type);
        std::unique_ptr<QGMTMIObjectData> made = read(xml);
        QCOMPARE(made ? made->resourceType() : 0, type);
    }

    // These two can exist as objects but have no stored form. Their item is written without a
    // single attribute, so it lacks the type code as well, and reading it back gives null.
    void kindsWithoutItemFormWriteNothing()
    {
        QGMTMMediaData media;
        QGMTMTextData text;
        // An initializer list needs one element type, so both addresses are cast to the common
        // base first.
        for (QGMTMIObjectData *i : {static_cast<QGMTMIObjectData *>(&media), static_cast<QGMTMIObjectData *>(&text)}) {
            const QString xml = write(i);
            QCOMPARE(element(xml).attributes().count(), 0);
            QVERIFY(!read(xml));
        }
    }

    // Each row gives an item, the name of a field and the text the fixture's field function makes
    // of it. Attribute spellings such as FliterColor, balance_greed and cropSeting are the ones
    // the readers look for; respelling one turns its row into a test of a missing attribute.
    void readRulesOfEachKind_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const QString mosaic = "<i resourcesType=\"134217729\" %1/>";
        QTest::newRow("mosaic without value") << mosaic.arg("") << "mosaic" << "0";
        // Each side is read on its own: 0.5 is taken, "x" does not parse and gives 0, "1e-1" is
        // accepted as 0.1, and the absent height gives 0.
        QTest::newRow("region read") << mosaic.arg("posx=\"0.5\" posy=\"x\" width=\"1e-1\"") << "rect" << "0.5,0,0.1,0";
        const QString magnify = "<i resourcesType=\"134217730\" magnify=\"%1\"/>";
        QTest::newRow("magnify 150") << magnify.arg("150") << "magnify" << "150";
        // Magnification is a whole number without a sign. "1.5" and "-2" both fail to parse and
        // give 0; they are neither rounded nor cut off.
        QTest::newRow("magnify 1.5") << magnify.arg("1.5") << "magnify" << "0";
        QTest::newRow("magnify -2") << magnify.arg("-2") << "magnify" << "0";
        QTest::newRow("colour offset without y") << "<i resourcesType=\"134217732\" offset_u=\"1\" offset_v=\"2\"/>"
                                                 << "offsets" << "0,1,2";
        const QString filter = "<i resourcesType=\"134217856\" %1/>";
        QTest::newRow("filter colour hex") << filter.arg("FliterColor=\"#00ff80\"") << "filterColor" << "#00ff80/255";
        // The colour may be hexadecimal or decimal text: 65408 is 0x00ff80, the same colour as in
        // the row before. Missing or malformed text gives opaque black, not an invalid colour.
        QTest::newRow("filter colour decimal") << filter.arg("FliterColor=\"65408\"") << "filterColor" << "#00ff80/255";
        QTest::newRow("filter colour missing") << filter.arg("") << "filterColor" << "#000000/255";
        QTest::newRow("filter colour malformed") << filter.arg("FliterColor=\"#zz\"") << "filterColor" << "#000000/255";
        QTest::newRow("filter offset u only") << filter.arg("offset_u=\"5\"") << "uv" << "5,0";
        // The order in the tone text is brightness, saturation, contrast, hue. Here the three
        // absent ones stay at 100 and only hue is read. The plain colour kind further down gives 0
        // for an absent brightness, so the two kinds must not share one fallback rule.
        QTest::newRow("filter tone kept") << filter.arg("hue=\"-4\"") << "tone" << "100,100,100,-4";
        const QString colour = "<i resourcesType=\"134217792\" %1/>";
        QTest::newRow("colour balance kept") << colour.arg("balance_red=\"1\" balance_greed=\"3\"") << "balance"
                                             << "1,3,0";
        QTest::newRow("colour tone not kept") << colour.arg("saturation=\"5\" contrast=\"6\" hue=\"7\"") << "tone"
                                              << "0,5,6,7";
        QTest::newRow("colour tone malformed") << colour.arg("brightness=\"-1\"") << "tone" << "0,0,0,0";
        const QString effect = "<i resourcesType=\"134217984\" %1/>";
        QTest::newRow("effect name only") << effect.arg("effectName=\"sepia\"") << "effect" << "sepia:0";
        QTest::newRow("effect nothing") << effect.arg("") << "effect" << ":0";
        QTest::newRow("balance kept") << "<i resourcesType=\"134218240\" balance_blue=\"9\"/>" << "balance" << "0,0,9";

        const QString video = "<i resourcesType=\"260\" %1/>";
        // Flags are numbers, and any value other than 0 counts as set, so 2 becomes 1.
        QTest::newRow("only video 2") << video.arg("onlyVideo=\"2\"") << "onlyVideo" << "1";
        QTest::newRow("only video 0") << video.arg("onlyVideo=\"0\"") << "onlyVideo" << "0";
        QTest::newRow("only video missing") << video.arg("") << "onlyVideo" << "0";
        // Trim values have no sign: "-5" fails and gives 0, and the failure does not affect the
        // length of 7 beside it.
        QTest::newRow("video trim negative") << video.arg("trim_start_time=\"-5\" trim_length=\"7\"") << "trim"
                                             << "0,7";
        QTest::newRow("play range without attributes") << "<i resourcesType=\"257\"><timeRatio/></i>" << "range"
                                                       << "0,100";
        // Two timeRatio children do not add up. The second has no start, and the result is 0 and
        // not the 5 of the first. Repeated cropSeting children, a few rows below, do add up:
        // degree 90 and left 0.25 from the first, mirror 1 from the second.
        QTest::newRow("two play ranges") << "<i resourcesType=\"257\"><timeRatio startRatio=\"5\"/>"
                                            "<timeRatio duration=\"20\"/></i>"
                                         << "range" << "0,20";
        const QString background = "<i resourcesType=\"2\">%1</i>";
        // A malformed attribute costs only its own field: crop_left becomes 0 while degree 7 is
        // still read.
        QTest::newRow("crop malformed") << background.arg("<cropSeting crop_left=\"abc\" degree=\"7\"/>") << "crop"
                                        << "7,0,0";
        QTest::newRow("crop two children") << background.arg("<cropSeting degree=\"90\" crop_left=\"0.25\"/>"
                                                             "<cropSeting mirror=\"1\"/>")
                                           << "crop" << "90,1,0.25";
        QTest::newRow("background size as int") << "<i resourcesType=\"2\" width=\"4294967295\" height=\"7\"/>"
                                                 << "size" << "0x7";

        // The params text reads key(show name)=value:kind. Without a show name the key stands in
        // for it.
        const QString transition = "<i resourcesType=\"512\" %1><params>%2</params></i>";
        QTest::newRow("no alpha") << transition.arg("", "") << "alpha" << "||0";
        QTest::newRow("flag param") << transition.arg("", "<param datatype=\"2\" key=\"k\" value=\"7\"/>") << "params"
                                    << "k(k)=1:2";
        // A value of kind 1 must be a whole number; "2.9" fails to parse and becomes 0, not 2.
        QTest::newRow("int param") << transition.arg("", "<param datatype=\"1\" key=\"n\" showname=\"N\" value=\"2.9\"/>")
                                   << "params" << "n(N)=0:1";
        // The unknown kind 9 is kept, so the entry is not lost, but its value is not read and
        // stays 0.
        QTest::newRow("unknown param kind") << transition.arg("", "<param datatype=\"9\" key=\"z\" value=\"3\"/>")
                                            << "params" << "z(z)=0:9";
        // The children's tag name plays no part for parameters, only their attributes do. The
        // element list of filters and frames is stricter and takes only children named element.
        QTest::newRow("params named otherwise")
            << transition.arg("", "<p datatype=\"0\" key=\"a\" showname=\"A\" value=\"0.5\"/>") << "params"
            << "a(A)=0.5:0";
        // The parameters form a map, so the later of two equal keys wins. An absent datatype
        // counts as kind 0.
        QTest::newRow("same key twice") << transition.arg("", "<param key=\"a\" value=\"1\"/><param key=\"a\" value=\"2\"/>")
                                        << "params" << "a(a)=2:0";
        const QString behaviour = "<i resourcesType=\"1024\" %1/>";
        QTest::newRow("start time negative") << behaviour.arg("startTime=\"-5\"") << "behaviour" << "0,0,0,0,0,0,0";
        QTest::newRow("start time 2.5 s") << behaviour.arg("startTime=\"2500000\" bBuiltIn=\"3\"") << "behaviour"
                                          << "0,2500000,0,0,0,0,1";

        const QString overlay = "<i resourcesType=\"%1\"><element_list>%2</element_list>%3</i>";
        // Absent and malformed differ here: "abc" gives brightness 0, while the second layer,
        // which has no such attribute, keeps 100.
        QTest::newRow("filter brightness kept")
            << overlay.arg("8", "<element fileName=\"/a.png\" brightness=\"abc\"/><element fileName=\"/b.png\"/>", "")
            << "layers" << "/a.png 0x0 0 loop0 mix0 0/100/100/0 crop0;/b.png 0x0 0 loop0 mix0 100/100/100/0 crop0";
        // The loop and hue attributes are present but a frame does not read them, so both stay at
        // their defaults, while width 4 and scale 0.5 are taken.
        QTest::newRow("frame reads no loop")
            << overlay.arg("16", "<element fileName=\"/f.png\" loop=\"1\" width=\"4\" Scale=\"0.5\" hue=\"9\"/>", "")
            << "layers" << "/f.png 4x0 0.5 loop0 mix0 100/100/100/0 crop0";
        QTest::newRow("elements outside the list ignored")
            << overlay.arg("8", "<layer fileName=\"/x.png\"/>", "<element fileName=\"/y.png\"/>") << "layers" << "";
        // The lists are joined in document order, the layer of the first list before that of the
        // second.
        QTest::newRow("two element lists")
            << overlay.arg("16", "<element fileName=\"/1.png\"/>", "<element_list><element fileName=\"/2.png\"/></element_list>")
            << "layers" << "/1.png 0x0 0 loop0 mix0 100/100/100/0 crop0;/2.png 0x0 0 loop0 mix0 100/100/100/0 crop0";

        QTest::newRow("animated element loops") << "<i resourcesType=\"256\"/>" << "loops" << "1,0";
        QTest::newRow("element without scale") << "<i resourcesType=\"4\"/>" << "scale" << "0";
        QTest::newRow("effect text same key") << "<i resourcesType=\"8194\"><params><param key=\"a\" value=\"1\"/>"
                                                 "<param key=\"a\" value=\"2\"/></params></i>"
                                              << "params" << "a=2";
        QTest::newRow("title params") << "<i resourcesType=\"8192\" effectName=\"fade\"><params>"
                                         "<param datatype=\"1\" key=\"n\" value=\"4\"/></params></i>"
                                      << "params" << "fade:n=4";
    }

    // The fixture's function is called with its namespace because the fetched local variable of
    // the same name hides it.
    void readRulesOfEachKind()
    {
        QFETCH(QString, xml);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        std::unique_ptr<QGMTMIObjectData> made = read(xml);
        QVERIFY(made);
        QCOMPARE(itemtest::field(made.get(), field), expected);
    }

    void splitScreenReadRules_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const QString split = "<i resourcesType=\"64\" %1>%2</i>";
        // A chunk stands in front of the composition because the writer stores a composition only
        // beside chunks, so this is the shape real items have.
        const QString manager = "<templatechunks><chunk/></templatechunks><splitScreen %1>%2</splitScreen>";
        QTest::newRow("play duration default") << split.arg("", "") << "playDuration" << "1000000";
        // The manager text is name, duration, background and number of cells. With no duration of
        // its own the composition takes the resource's 5000000. The next row shows that a written
        // 0 is kept as 0 and does not trigger this fallback.
        QTest::newRow("manager duration from the resource")
            << split.arg("playDuration=\"5000000\"", manager.arg("", "")) << "manager" << "|5000000|#000000/255|0";
        QTest::newRow("manager duration 0 written")
            << split.arg("playDuration=\"5000000\"", manager.arg("palyDuration=\"0\" splitScreenName=\"n\"", ""))
            << "manager" << "n|0|#000000/255|0";
        QTest::newRow("red background") << split.arg("", manager.arg("BGColor=\"(255,0,0)\"", "")) << "manager"
                                        << "|1000000|#ff0000/255|0";
        // A background that is present but has two parts gives an invalid colour, whereas an
        // absent one gives opaque black.
        QTest::newRow("two-part background") << split.arg("", manager.arg("BGColor=\"(255,0)\"", "")) << "manager"
                                             << "|1000000|invalid|0";
        // Chunks are taken by position whatever their tag. The three-part drag rectangle of the
        // second one gives four zeros, just as an absent rectangle does.
        QTest::newRow("chunks of any tag")
            << split.arg("", "<templatechunks><chunk m_name=\"a\" m_imageRect=\"(0.1,0.2,0.3,0.4)\"/>"
                             "<other m_imagewidth=\"7\" m_dragRect=\"(1,2,3)\"/></templatechunks>")
            << "chunks" << "a||0|(0.1,0.2,0.3,0.4)|(0,0,0,0);||7|(0,0,0,0)|(0,0,0,0)";
        QTest::newRow("cell values")
            << split.arg("", manager.arg("", "<splitScreenList><cell isDragMask=\"2\" imageRect=\"(1,2,3)\">"
                                             "<imageSetting filewidth=\"800.9\"/><resourceInfo m_width=\"abc\"/>"
                                             "</cell></splitScreenList>"))
            << "cells" << "||1|(0,0,0,0)|800||1|0";
        // With no imageSetting child the cell's mackFile appears in both mask places of the
        // expected text, and the file width is 800.
        QTest::newRow("cell without picture settings")
            << split.arg("", manager.arg("", "<splitScreenList><splitScreenData mackFile=\"/a.png\" "
                                             "isDragMask=\"1\" name=\"c\"/></splitScreenList>"))
            << "cells" << "c|/a.png|1|(0,0,0,0)|800|/a.png|1|0";
        QTest::newRow("resolution") << split.arg("resolution_w=\"640\" resolution_h=\"x\"", "") << "resolution"
                                    << "640x0";
    }

    // QFETCH looks up the columns of the test that is running, so the shared body works on this
    // slot's own rows. The column names of the two tables must therefore stay the same.
    void splitScreenReadRules()
    {
        readRulesOfEachKind();
    }

    void splitScreenWritesOnlyWhatItHas()
    {
        // No chunks: neither the chunk list nor the composition, even with one.
        QGMTMSplitScreenData bare;
        bare.setComposition(new QGMSSSplitScreenManager);
        QDomElement item = element(write(&bare));
        QVERIFY(item.firstChildElement().isNull());
        // The one attribute left is the type code.
        QCOMPARE(item.attributes().count(), 1);
        QCOMPARE(itemtest::field(read(write(&bare)).get(), "manager"), QString("none"));

        // A composition without cells: "splitScreen" without a cell list.
        QGMTMSplitScreenData layout;
        // One cell of defaults is enough to open the way for the composition. It is written as a
        // chunk without attributes, since only values that differ are stored.
        layout.setCells({QGMTMSplitScreenCell()});
        layout.setComposition(new QGMSSSplitScreenManager);
        item = element(write(&layout));
        QCOMPARE(item.firstChildElement("templatechunks").firstChildElement().attributes().count(), 0);
        QVERIFY(!item.firstChildElement("splitScreen").isNull());
        QVERIFY(item.firstChildElement("splitScreen").firstChildElement().isNull());

        // A cell of defaults: no attributes, and its three children empty.
        QGMSSSplitScreenInfo cell;
        layout.composition()->setScreenInfos({&cell});
        const QDomElement data = element(write(&layout)).firstChildElement("splitScreen").firstChildElement(
            "splitScreenList").firstChildElement();
        QCOMPARE(data.tagName(), QString("splitScreenData"));
        QCOMPARE(data.attributes().count(), 0);
        QStringList children;
        for (QDomElement c = data.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            children << c.tagName();
            QCOMPARE(c.attributes().count(), 0);
        }
        // The order matters as well as the names. The three children are written even when they
        // have nothing to say.
        QCOMPARE(children, (QStringList{"resourceInfo", "imageSetting", "audioSetting"}));
    }

    // A stored path is cut at its first /library/ and the rest is put under the present
    // installation. This happens for some attributes and kinds only, so the rows also fix which
    // ones are left as stored.
    void libraryPathsOfAnotherInstallation_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // @ stands for the installation folder
        QTest::newRow("background rebased") << "<i resourcesType=\"2\" resourcesPath=\"C:/A/library/bg/7.jpg\"/>"
                                            << "path" << "@/library/bg/7.jpg";
        QTest::newRow("backslashes rebased") << "<i resourcesType=\"2\" resourcesPath=\"C:\\A\\library\\bg\\7.jpg\"/>"
                                             << "path" << "@/library/bg/7.jpg";
        // With the folder name occurring twice, the first occurrence decides. Cutting at the last
        // one would lose the sticker folder.
        QTest::newRow("marker twice") << "<i resourcesType=\"4\" thumbnail=\"/x/library/sticker/library/a.png\"/>"
                                      << "thumbnail" << "@/library/sticker/library/a.png";
        QTest::newRow("file name as stored") << "<i resourcesType=\"2\" fileName=\"C:/A/library/bg/7.jpg\"/>"
                                             << "name" << "C:/A/library/bg/7.jpg";
        // Without the library folder in the path there is nothing to rebase, yet the backslashes
        // still become slashes.
        QTest::newRow("missing without marker") << "<i resourcesType=\"2\" resourcesPath=\"\\old\\bg\\7.jpg\"/>"
                                                << "path" << "/old/bg/7.jpg";
        // A file that exists under its stored path is used from there, although the path contains
        // the library folder.
        QTest::newRow("existing stays") << "<i resourcesType=\"2\" resourcesPath=\"" + kLibrary
                                               + "/Background/config.xml\"/>"
                                        << "path" << kLibrary + "/Background/config.xml";
        // For a sound effect only the resource path is rebased, as the next row shows; its
        // thumbnail keeps the foreign path.
        QTest::newRow("sound thumbnail as stored")
            << "<i resourcesType=\"128\" thumbnail=\"C:/A/library/t.png\"/>" << "thumbnail" << "C:/A/library/t.png";
        QTest::newRow("sound path rebased") << "<i resourcesType=\"128\" resourcesPath=\"C:/A/library/s.wav\"/>"
                                            << "path" << "@/library/s.wav";
        QTest::newRow("transition thumbnail") << "<i resourcesType=\"512\" thumbnail=\"D:/B/library/t/1.png\"/>"
                                              << "thumbnail" << "@/library/t/1.png";
        QTest::newRow("overlay picture") << "<i resourcesType=\"8\"><element_list><element "
                                            "fileName=\"C:/Old/library/filter/a.png\"/></element_list></i>"
                                         << "layers" << "@/library/filter/a.png 0x0 0 loop0 mix0 100/100/100/0 crop0";
        QTest::newRow("text box") << "<i resourcesType=\"8193\" backgorundPath=\"C:/Old/library/box.png\"/>" << "box"
                                  << "@/library/box.png";
        QTest::newRow("split-screen mask") << "<i resourcesType=\"64\"><templatechunks><chunk "
                                              "m_mackFile=\"C:/Old/library/split/m.png\"/></templatechunks></i>"
                                           << "chunks" << "|@/library/split/m.png|0|(0,0,0,0)|(0,0,0,0)";
        QTest::newRow("user audio not rebased") << "<i resourcesType=\"257\" resourcesPath=\"C:/A/library/a.wav\"/>"
                                                << "path" << "C:/A/library/a.wav";
    }

    void libraryPathsOfAnotherInstallation()
    {
        QFETCH(QString, xml);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        std::unique_ptr<QGMTMIObjectData> made = read(xml);
        QVERIFY(made);
        QString app = appFilePath();
        // The expected texts continue with a slash after the placeholder, so a slash at the end of
        // the installation path would give two.
        while (app.endsWith('/'))
            app.chop(1);
        QCOMPARE(itemtest::field(made.get(), field), expected.replace("@", app));
    }

    void cropChildWritesOnlyChanges()
    {
        // Returns the child written for one crop record. QDom nodes are counted references, so the
        // element stays usable after the local document is gone.
        auto cropOf = [](const QGMTMCropSetting &crop) {
            QDomDocument d;
            QDomElement item = d.createElement("i");
            writeCropSettings(d, item, crop);
            return item.firstChildElement("cropSeting");
        };
        QVERIFY(!cropOf(QGMTMCropSetting()).isNull());
        QCOMPARE(cropOf(QGMTMCropSetting()).attributes().count(), 0);

        QGMTMCropSetting width;
        width.crop_width = 0.5;
        QCOMPARE(cropOf(width).attributes().count(), 1);
        QCOMPARE(cropOf(width).attribute("crop_width"), QString("0.5"));

        QGMTMCropSetting white;
        white.color = 0xffffffffu;
        // The unsigned colour is written as a signed int: 0xffffffff has all 32 bits set, which is
        // -1.
        QCOMPARE(cropOf(white).attribute("color"), QString("-1"));

        // Doubles come back exactly, also where six digits would not hold them.
        QGMTMCropSetting precise;
        precise.croppan_left = 0.123456789012345;
        precise.resScale = 1.0 / 3.0;
        QGMTMCropSetting back;
        QDomDocument d;
        QDomElement item = d.createElement("i");
        writeCropSettings(d, item, precise);
        readCropSettings(item, back);
        QVERIFY(back == precise);

        // A missing attribute keeps the record's value exactly.
        QGMTMCropSetting kept;
        kept.crop_top = 0.1234567891;
        readCropSettings(element("<i><cropSeting degree=\"5\"/></i>"), kept);
        // QCOMPARE allows doubles a relative difference of about one in 10^12. That still tells
        // this value from 0.123457, which a detour through six digits would leave.
        QCOMPARE(kept.crop_top, 0.1234567891);
        QCOMPARE(kept.degree, 5);
    }

    // A range changes only through a timeRatio child; the same attribute on another child is
    // ignored, so 5 and 50 stay. Both functions also accept a null object: reading does nothing
    // and writing adds no child.
    void playRangeChild()
    {
        QGMTMAudioData audio;
        audio.setPlayRange(5, 50);
        readPlayRange(element("<i><other startRatio=\"1\"/></i>"), &audio);
        double start = 0, ratio = 0;
        audio.playRange(start, ratio);
        QCOMPARE(start, 5.0);
        QCOMPARE(ratio, 50.0);
        readPlayRange(element("<i/>"), nullptr);

        QDomDocument d;
        QDomElement item = d.createElement("i");
        writePlayRange(d, item, nullptr);
        QVERIFY(item.firstChildElement().isNull());
        writePlayRange(d, item, &audio);
        QCOMPARE(item.firstChildElement("timeRatio").attribute("startRatio"), QString("5"));
        QCOMPARE(item.firstChildElement("timeRatio").attribute("duration"), QString("50"));
    }

    // The text must have exactly four parts, otherwise the whole rectangle is zero. An empty part
    // still counts as a part and reads as 0, so "(0.5,,1,1)" is valid.
    void rectangleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("four") << "(0.1,0.2,0.3,0.4)" << QRectF(0.1, 0.2, 0.3, 0.4);
        QTest::newRow("three") << "(1,2,3)" << QRectF(0, 0, 0, 0);
        QTest::newRow("empty") << "" << QRectF(0, 0, 0, 0);
        QTest::newRow("empty part") << "(0.5,,1,1)" << QRectF(0.5, 0, 1, 1);
        QTest::newRow("five") << "(1,2,3,4,5)" << QRectF(0, 0, 0, 0);
    }

    void rectangleText()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, rect);
        QCOMPARE(parseRectText(text), rect);
        QCOMPARE(formatRectText(QRectF(0.25, 0, 0.5, 1)), QString("(0.25,0,0.5,1)"));
        // Rectangle text carries six significant digits, unlike the crop attributes: a third
        // becomes 0.333333 and 1234567 becomes 1.23457e+06. These two checks do not depend on the
        // row.
        QCOMPARE(formatRectText(QRectF(1.0 / 3.0, 1234567, 0, 0)), QString("(0.333333,1.23457e+06,0,0)"));
    }

    // Exactly three parts make a colour, anything else an invalid one. A part that is no number
    // counts as 0, and numbers are limited to a byte: 300 becomes 255 and -4 becomes 0.
    void colourText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("three") << "(255,0,128)" << QColor(255, 0, 128);
        QTest::newRow("two") << "(1,2)" << QColor();
        QTest::newRow("empty") << "" << QColor();
        QTest::newRow("not a number") << "(x,0,7)" << QColor(0, 0, 7);
        QTest::newRow("beyond a byte") << "(300,-4,7)" << QColor(255, 0, 7);
    }

    void colourText()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor read = colorFromText(text);
        QCOMPARE(read.isValid(), colour.isValid());
        // For an invalid colour only the validity is compared, since its components mean nothing.
        if (colour.isValid()) {
            QCOMPARE(read, colour);
            QCOMPARE(read.alpha(), 255);
        }
    }

    void companionGoesThroughTheCreator()
    {
        auto *companion = new Companion;
        QGMTMAudioData audio;
        audio.setFilePath("/nowhere.wav");
        audio.setCompanion(companion);
        // The test gives up its own hold on the companion here, while the writes below still use
        // it. The audio object must therefore keep a hold of its own.
        companion->release();

        // Without a registered creator nothing is added.
        QVERIFY(!write(&audio).contains("companion"));

        MarkingCreator creator;
        // The registered creator is a local object, so the registration is taken back at the end
        // of the test; a later write or read would otherwise reach a destroyed object.
        QGMTMBaseResourceFileCreator::setInstance(&creator);
        const QString xml = write(&audio, "/pkg");
        const QDomElement item = element(xml);
        // After the item's own children.
        QCOMPARE(item.lastChildElement().tagName(), QString("companion"));
        QCOMPARE(item.lastChildElement().previousSiblingElement().tagName(), QString("timeRatio"));
        QCOMPARE(item.lastChildElement().attribute("type"), QString("257"));
        QCOMPARE(item.lastChildElement().attribute("folder"), QString("/pkg"));

        // Reading calls it for every instance made, and not for an unknown code.
        read(xml, "/pkg2");
        read("<i resourcesType=\"77\"/>");
        // Exactly one entry: the first part was stored while writing into /pkg, the second is the
        // folder given while reading. Code 77 makes no instance, so it adds no second entry.
        QCOMPARE(creator.reads, QStringList{"/pkg|/pkg2"});
        QGMTMBaseResourceFileCreator::setInstance(nullptr);
    }

    void packageFolderCopiesUnderFreeNames()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        // These names are taken in advance. The video finds clip.mp4 and clip-1.mp4 occupied and
        // becomes clip-2.mp4. A thumbnail is always offered as thumbnail_item, whatever its source
        // is called, and becomes thumbnail_item-1 here.
        librarytest::writeFile(first.path() + "/clip.mp4", "x");
        librarytest::writeFile(first.path() + "/clip-1.mp4", "x");
        librarytest::writeFile(first.path() + "/thumbnail_item.png", "x");

        QGMTMVideoData video;
        video.setFilePath(userMedia().video);
        video.setThumbnail(userMedia().thumbnail);
        const QDomElement item = element(write(&video, first.path()));
        QCOMPARE(item.attribute("resourcesPath"), QString("?/clip-2.mp4"));
        QCOMPARE(item.attribute("thumbnail"), QString("?/thumbnail_item-1.png"));
        // The contents are compared to show that the new name holds the real video and that no
        // placeholder of one letter was taken for it.
        QCOMPARE(librarytest::readFile(first.path() + "/clip-2.mp4"), librarytest::readFile(userMedia().video));
        // The instance keeps its own paths.
        QCOMPARE(video.filePath(), userMedia().video);

        // Two pictures named alike from different folders.
        QTemporaryDir other;
        const QString twin = other.path() + "/photo.png";
        QVERIFY(QFile::copy(userMedia().picture, twin));
        QGMTMPictureData a, b;
        a.setFilePath(userMedia().picture);
        b.setFilePath(twin);
        QCOMPARE(element(write(&a, second.path())).attribute("resourcesPath"), QString("?/photo.png"));
        QCOMPARE(element(write(&b, second.path())).attribute("resourcesPath"), QString("?/photo-1.png"));

        // Moved elsewhere, the package reads against its new folder.
        QTemporaryDir moved;
        for (const QString &name : fileNames(first.path()))
            QVERIFY(QFile::copy(first.path() + "/" + name, moved.path() + "/" + name));
        // The item still holds "?/" paths, where the question mark stands for the package folder.
        // They are resolved against the folder given now, not the one used for writing.
        std::unique_ptr<QGMTMIObjectData> back(readResourceItem(item, moved.path()));
        QCOMPARE(itemtest::field(back.get(), "path"), moved.path() + "/clip-2.mp4");
        QCOMPARE(itemtest::field(back.get(), "thumbnail"), moved.path() + "/thumbnail_item-1.png");
        // With no folder a "?/" path stays as it is.
        std::unique_ptr<QGMTMIObjectData> plain(readResourceItem(item, QString()));
        QCOMPARE(itemtest::field(plain.get(), "path"), QString("?/clip-2.mp4"));
    }

    void packageFolderKeepsWhatItCannotCopy()
    {
        QTemporaryDir folder;
        QGMTMVideoData video;
        video.setFilePath("/no/such/clip.mp4");
        video.setThumbnail(userMedia().thumbnail);
        const QDomElement item = element(write(&video, folder.path()));
        // Each path is handled on its own: the video cannot be copied and keeps its absolute path,
        // while the thumbnail beside it is copied and becomes relative.
        QCOMPARE(item.attribute("resourcesPath"), QString("/no/such/clip.mp4"));
        // The replacement builds the text "?/thumbnail_item.png". It has no number because the
        // folder was empty.
        QCOMPARE(item.attribute("thumbnail"), QString("?/thumb.png").replace("thumb", "thumbnail_item"));

        // Without a folder nothing is copied and paths stay absolute.
        const QDomElement plain = element(write(&video));
        QCOMPARE(plain.attribute("thumbnail"), userMedia().thumbnail);

        // A plain text with a box picture leaves the box out of a package.
        QGMTMCommonTextData text;
        text.backgroundPath = kLibrary + "/Text/box.png";
        // With a folder the attribute is left out altogether, so asking for it gives an empty
        // string. Without a folder the path is written as it is.
        QCOMPARE(element(write(&text, folder.path())).attribute("backgorundPath"), QString());
        QCOMPARE(element(write(&text)).attribute("backgorundPath"), text.backgroundPath);
    }

    // A path is resolved only if it starts with "?/" and, once its dots are worked out, lies below
    // the folder. Others stay exactly as stored: "?/sub/../a.png" ends inside, "?/../x" climbs
    // out, "?x/a.png" lacks the slash, and "?/" names the folder itself.
    void packagePathsStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // @ stands for the folder
        QTest::newRow("plain") << "?/a.png" << "@/a.png";
        QTest::newRow("inner dots") << "?/sub/../a.png" << "@/a.png";
        QTest::newRow("parent") << "?/../x" << "?/../x";
        QTest::newRow("two up") << "?/../../x" << "?/../../x";
        QTest::newRow("sibling") << "?x/a.png" << "?x/a.png";
        QTest::newRow("folder itself") << "?/" << "?/";
        QTest::newRow("back and in") << "?/a/../../pkg-evil/x" << "?/a/../../pkg-evil/x";
        QTest::newRow("absolute") << "/etc/passwd" << "/etc/passwd";
    }

    void packagePathsStayInsideTheFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QString xml = QStringLiteral("<i resourcesType=\"260\" resourcesPath=\"%1\" thumbnail=\"%1\"/>").arg(stored);
        std::unique_ptr<QGMTMIObjectData> back = read(xml, folder.path());
        const QString path = itemtest::field(back.get(), "path");
        QCOMPARE(path, expected.replace("@", folder.path()));
        // Only paths that were resolved are checked; an absolute path kept as stored is skipped.
        // The slash after the folder name matters, because without it a neighbouring folder whose
        // name merely starts the same way would pass.
        if (path.startsWith('/') && path != stored)
            QVERIFY(QDir::cleanPath(path).startsWith(folder.path() + "/"));
    }

    // The %1 and %2 marks are filled in by the test, because the temporary folder does not exist
    // before then. Every stored thumbnail path points to a file that is not there, which is what
    // makes the reader look for a replacement.
    void thumbnailsAreMadeOnlyInTheCache_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("media");
        const QString home = QDir::homePath();
        QTest::newRow("video, deleted thumbnail")
            << QString("<i resourcesType=\"260\" resourcesPath=\"%1\" thumbnail=\"%2/gone/t.png\"/>") << userMedia().video;
        QTest::newRow("picture, folder in home")
            << QString("<i resourcesType=\"258\" resourcesPath=\"%1\" thumbnail=\"" + home + "/made-by-a-project/t.png\"/>")
            << userMedia().picture;
        QTest::newRow("audio without pictures")
            << QString("<i resourcesType=\"257\" resourcesPath=\"%1\" thumbnail=\"%2/gone/a.png\"/>") << userMedia().audio;
    }

    void thumbnailsAreMadeOnlyInTheCache()
    {
        QFETCH(QString, xml);
        QFETCH(QString, media);
        QTemporaryDir scratch;
        xml = xml.replace("%1", media).replace("%2", scratch.path());
        const QString stored = element(xml).attribute("thumbnail");
        const QString cached = thumbnailCachePath(media);
        // A picture left in the cache by an earlier run would satisfy the checks below without
        // anything being made, so it is removed first.
        QFile::remove(cached);

        std::unique_ptr<QGMTMIObjectData> back = read(xml);
        QVERIFY(back);
        // Nothing at the stored path, not even its folder.
        QVERIFY(!QFileInfo::exists(stored));
        QVERIFY(!QFileInfo::exists(QFileInfo(stored).absolutePath()));
        const QString thumbnail = itemtest::field(back.get(), "thumbnail");
        // Audio has no picture to make a thumbnail from. The stored path stays, although its file
        // is absent, and the cache gets no file.
        if (media == userMedia().audio) {
            QCOMPARE(thumbnail, stored);
            QVERIFY(!QFileInfo::exists(cached));
            return;
        }
        QCOMPARE(thumbnail, cached);
        QVERIFY(cached.startsWith(userAppDataPath() + "/mediaTemp/"));
        const QImage picture(cached);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= 200 && picture.height() <= 200);
        // Together with the check before, this means the picture is fitted into a square of 200:
        // the longer side is exactly 200 and the other follows, neither above it nor both below
        // it.
        QVERIFY(picture.width() == 200 || picture.height() == 200);

        // An existing thumbnail is used as it is.
        const QString xmlWithThumb = QString(xml).replace(stored, userMedia().thumbnail);
        QCOMPARE(itemtest::field(read(xmlWithThumb).get(), "thumbnail"), userMedia().thumbnail);
    }

    void longListsAreBounded()
    {
        QString params;
        // The keys are numbered because the parameters form a map; equal keys would collapse into
        // one entry and the limit would never be reached. The 50 extra entries are dropped without
        // making the read fail.
        for (int i = 0; i < itemxml::kMaxListEntries + 50; ++i)
            params += QStringLiteral("<param key=\"k%1\" value=\"1\"/>").arg(i);
        std::unique_ptr<QGMTMIObjectData> back = read("<i resourcesType=\"512\"><params>" + params + "</params></i>");
        QCOMPARE(dynamic_cast<QGMTMTransitionsData *>(back.get())->params.size(), itemxml::kMaxListEntries);

        QString layers;
        for (int i = 0; i < 500; ++i)
            layers += "<element fileName=\"/a.png\"/>";
        back = read("<i resourcesType=\"8\"><element_list>" + layers + "</element_list></i>");
        // Layers have their own, lower limit: of 500 elements 64 are kept. Split-screen chunks and
        // composition cells share that number, each list counted for itself.
        QCOMPARE(dynamic_cast<QGMTMFilterData *>(back.get())->layers.size(), 64);

        QString chunks;
        for (int i = 0; i < 500; ++i)
            chunks += "<chunk/>";
        // The cells are made from a copy of the chunk text, as replace changes the string it is
        // called on.
        back = read("<i resourcesType=\"64\"><templatechunks>" + chunks + "</templatechunks><splitScreen>"
                    "<splitScreenList>" + QString(chunks).replace("chunk", "cell") + "</splitScreenList></splitScreen></i>");
        auto *split = dynamic_cast<QGMTMSplitScreenData *>(back.get());
        QCOMPARE(split->cells().size(), 64);
        QCOMPARE(split->composition()->screenInfos().size(), 64);
    }
};

LIBRARY_TEST_MAIN(TestResourceItems)
#include "tst_resource_items.moc"
