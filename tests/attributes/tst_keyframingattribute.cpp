// The keyframing page over a picture clip with two keyframes in the preview composition: values typed into
// the module land in the selected keyframe, the rendered frames animate between the keyframes, and undo finds
// the keyframe again by its time.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeKeyframing.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QKeyframingUndoCommans.h"
#include "attributes/QMediaDataChanger.h"
#include "engine/QKeyframingMotions.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"

#include <cmath>

class TestKeyframingAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesBetweenKeyframes_data();
    void framesBetweenKeyframes();
    void keyframeValueCases();
    void undoFindsTheKeyframeByItsTime();
    void clipWithoutSizeKeepsItsScale();

private:
    Frame frame(qint64 t) const;
    // The red picture as an 80 x 60 clip centred on the canvas, keyframes at the given source times, the last
    // one selected and the page shown.
    void select(qint64 trimLeft, const QList<qint64> &times, int kind = 3, double baseW = 80, double baseH = 60);
    QKeyframeChunk *keyframeAt(qint64 time) const { return keyframeItemAt(m_clip, time); }
    void selectKeyframe(QKeyframeChunk *keyframe);

    QTemporaryDir m_dir;
    QString m_red;
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QMediaBlockChunk *m_clip = nullptr;
    QAttributeKeyframing *m_module = nullptr;
};

void TestKeyframingAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    // Red on the left half, dark red on the right: the step between them shows a blur.
    m_red = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "nullsrc=s=80x60,geq=r='if(lt(X,40),255,128)':g=0:b=0",
                                  "-pix_fmt", "rgb24", "-frames:v", "1"}));
}

void TestKeyframingAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
}

void TestKeyframingAttribute::cleanup()
{
    m_editor.reset();
    m_fx.reset();
    m_clip = nullptr;
    m_module = nullptr;
}

Frame TestKeyframingAttribute::frame(qint64 t) const
{
    Frame f;
    f.data = m_fx->timeline.picture(t, f.width, f.height);
    return f;
}

void TestKeyframingAttribute::selectKeyframe(QKeyframeChunk *keyframe)
{
    QTLKeyframeController *keys = m_clip->keyframeController();
    for (int i = 0; i < keys->keyframeCount(); ++i)
        keys->keyframeAt(i)->setCheckState(keys->keyframeAt(i) == keyframe ? 2 : 0);
    emit m_fx->timeline.timeline->trackView()->keyframeEventFilter()->emitKeyframeSelectChange();
}

void TestKeyframingAttribute::select(qint64 trimLeft, const QList<qint64> &times, int kind, double baseW,
                                     double baseH)
{
    QBaseMediaInfo info;
    info.mType = kind;
    info.mHasVideo = kind != 4;
    info.mSourcePath = m_red.toUtf8();
    if (kind == 4) {
        info.mText = "Hello";
    } else {
        QVideoSettingData v;
        v.source_path = m_red;
        v.width = baseW / AttributePanelFixture::kCanvasW;
        v.height = baseH / AttributePanelFixture::kCanvasH;
        v.extra[0] = baseW;
        v.extra[1] = baseH;
        info.setVideoData(v);
    }
    // The clip shows its source from trimLeft on, for 2 s from the timeline's start.
    const qint64 length = 2 * AttributePanelFixture::kSecond;
    m_clip = TimelineFixture::makeClip(info, kind == 4 ? TLMediaText : TLMediaPhoto, 0, length, trimLeft,
                                       trimLeft + length);
    m_clip->setHasVideo(info.mHasVideo);
    if (kind == 4)
        m_clip->keyframeController()->setSupportMode(2); // texts animate like pictures
    m_fx->timeline.tracks->addBlockChunk(m_fx->timeline.addTrack(), m_clip);
    m_editor = std::make_unique<QAttributeEditor>();
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    // The work area's part: keyframe edits and undo refresh the clip's animation in the preview.
    connect(editor->keyframingObserver(), &QKeyframingObserver::emitRefreshKeyframeChunk, manager,
            &QTLPlayManager::refreshKeyframeMultiData);
    editor->keyframingObserver()->connectTimeline(m_fx->timeline.timeline.get());
    m_editor->resize(320, 700);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(m_clip);

    QTLKeyframeEventFilter *filter = m_fx->timeline.timeline->trackView()->keyframeEventFilter();
    QKeyframeChunk *last = nullptr;
    for (qint64 t : times) {
        auto *values = new QKeyframeDataController;
        last = filter->addKeyframe(m_clip, t, values, false);
        values->release();
        QVERIFY(last);
    }
    manager->refreshKeyframeMultiData(m_clip);
    selectKeyframe(last);
    m_editor->setEditBlock(m_clip); // the page list follows the active keyframe
    m_editor->setCurrtEditType(QAB::KeyframeAttribute);
    auto *page = qobject_cast<QKeyframingSetWgt *>(m_editor->page(QAB::KeyframeAttribute));
    QVERIFY(page);
    QVERIFY(page->isVisible());
    m_module = page->keyframingModule();
    QCOMPARE(m_module->keyframingController()->observer()->currentKeyframeData(), last);
}

void TestKeyframingAttribute::framesBetweenKeyframes_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<double>("k"); // share of the second keyframe's value

    // Keyframes at 0 and 1 s of the clip at 25 frames per second; the trimmed clip's at 0.6 and 1.6 s of its
    // source, with 0.5 s trimmed off the left.
    const QList<QPair<qint64, double>> times{{0, 0.0},        {20000, 0.0},    {333333, 1 / 3.0},
                                             {500000, 0.5},   {970000, 1.0},   {1000000, 1.0}};
    for (const QString &property : {"position", "opacity", "scale", "rotation", "blur"}) {
        for (const auto &time : times)
            QTest::addRow("%s at %lld", qPrintable(property), time.first) << property << 0LL << time.first << time.second;
        QTest::addRow("%s trimmed, before the first keyframe", qPrintable(property)) << property << 500000LL << 50000LL << 0.0;
        QTest::addRow("%s trimmed, half way", qPrintable(property)) << property << 500000LL << 600000LL << 0.5;
    }
}

void TestKeyframingAttribute::framesBetweenKeyframes()
{
    QFETCH(QString, property);
    QFETCH(qint64, trimLeft);
    QFETCH(qint64, t);
    QFETCH(double, k);

    const QList<qint64> times = trimLeft ? QList<qint64>{600000, 1600000} : QList<qint64>{0, 1000000};
    select(trimLeft, times);
    // The second keyframe: 40 px to the right, transparent, half size, turned 90 degrees, blurred.
    if (property == QLatin1String("position"))
        QVERIFY(typeInto(m_module->pointControl()->xSpinBox(), QStringLiteral("40"), m_editor.get()));
    else if (property == QLatin1String("opacity"))
        QVERIFY(typeInto(m_module->opacityControl()->spinBox(), QStringLiteral("0"), m_editor.get()));
    else if (property == QLatin1String("scale"))
        QVERIFY(typeInto(m_module->scaleControl()->spinBox(), QStringLiteral("50"), m_editor.get()));
    else if (property == QLatin1String("rotation"))
        QVERIFY(typeInto(m_module->rotateControl()->spinBox(), QStringLiteral("90"), m_editor.get()));
    else
        QVERIFY(typeInto(m_module->blurControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    QCOMPARE(m_fx->stack.count(), 1);

    const Frame f = frame(t);
    QVERIFY(!f.isNull());
    if (QTest::currentDataTag() == QLatin1String("rotation at 500000"))
        f.save(QStringLiteral("keyframing_rotation_half.png"));
    if (QTest::currentDataTag() == QLatin1String("blur at 1000000"))
        f.save(QStringLiteral("keyframing_blur.png"));
    QRect box;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y).r > 100)
                box |= QRect(x, y, 1, 1);
    const QString seen = QStringLiteral("box %1,%2 %3x%4 centre %5")
                             .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                             .arg(describe(f.at(80, 60)));
    if (property == QLatin1String("position")) {
        QVERIFY2(qAbs(box.center().x() + 0.5 - (80 + 40 * k)) <= 1.5, qPrintable(seen));
    } else if (property == QLatin1String("opacity")) {
        const int opacity = int(100 + k * (0 - 100));
        QVERIFY2(qAbs(f.at(60, 60).r - opacity * 255 / 100) <= 4, qPrintable(seen + QString::number(opacity)));
    } else if (property == QLatin1String("scale")) {
        const double s = (100 + k * (50 - 100)) / 100;
        QVERIFY2(qAbs(box.width() - 80 * s) <= 2 && qAbs(box.height() - 60 * s) <= 2, qPrintable(seen));
    } else if (property == QLatin1String("rotation")) {
        const double a = int(k * 90) * M_PI / 180;
        const double w = 80 * std::abs(std::cos(a)) + 60 * std::abs(std::sin(a));
        QVERIFY2(qAbs(box.width() - w) <= 3, qPrintable(seen + QString::number(w)));
    } else {
        // Either side of the step inside the picture: sharp at the first keyframe, softened after it.
        const int left = f.at(78, 60).r, right = f.at(81, 60).r;
        const QString step = QStringLiteral("%1 | %2").arg(left).arg(right);
        if (k == 0.0) {
            QVERIFY2(left >= 252 && right <= 131, qPrintable(step));
        } else {
            QVERIFY2(left < 248 && right > 134, qPrintable(step));
        }
        // As interpolated: the same picture as the clip's own blur of k x 15 without a keyframe blur.
        QVERIFY(typeInto(m_module->blurControl()->spinBox(), QStringLiteral("0"), m_editor.get()));
        QVideoSettingData v = m_fx->video(m_clip);
        v.blur_variance = 15.0 * k;
        m_clip->mediaSettings()->setVideoSetting(v);
        m_fx->timeline.manager->refreshBlockData(m_clip);
        const Frame reference = frame(t);
        int worst = 0;
        for (int x = 0; x < f.width; ++x)
            worst = qMax(worst, qAbs(f.at(x, 60).r - reference.at(x, 60).r));
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 off the static blur").arg(worst)));
    }
}

void TestKeyframingAttribute::keyframeValueCases()
{
    select(0, {0, 1000000});
    QKeyframeValueData *value = blockKeyframeValue(keyframeAt(1000000));
    QVERIFY(value);
    QKeyframingController *c = m_module->keyframingController();
    QCOMPARE(m_module->blurControl()->isVisible(), true);

    // Scale 0 typed is 0.01 percent.
    QVERIFY(typeInto(m_module->scaleControl()->spinBox(), QStringLiteral("0"), m_editor.get()));
    QVERIFY2(qAbs(value->scaleW - 0.01) < 1e-9, qPrintable(QString::number(value->scaleW)));
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Keyframing Scale"));
    // 50, then back to exactly 100 without rounding residue.
    QVERIFY(typeInto(m_module->scaleControl()->spinBox(), QStringLiteral("50"), m_editor.get()));
    QVERIFY(typeInto(m_module->scaleControl()->spinBox(), QStringLiteral("100"), m_editor.get()));
    QCOMPARE(value->scaleW, 100.0);
    QCOMPARE(value->scaleH, 100.0);

    // Blur 30 stores 15; 15 shows 30.
    QVERIFY(typeInto(m_module->blurControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    QCOMPARE(value->blur_variance, 15.0);
    value->blur_variance = 15.0;

    // Read from the keyframe: 720 shows 0, 360 stays 360, a zero scale shows the smallest one.
    value->angle = 720;
    value->scaleW = value->scaleH = 0;
    selectKeyframe(keyframeAt(1000000));
    QCOMPARE(c->currentData().rotate, 0);
    QCOMPARE(c->currentData().width, 0.00001);
    QCOMPARE(m_module->blurControl()->value(), 30);
    value->angle = 360;
    selectKeyframe(keyframeAt(1000000));
    QCOMPARE(m_module->rotateControl()->value(), 360);

    // Reset records the whole default set.
    const int before = m_fx->stack.count();
    QTest::mouseClick(m_module->rotateControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(value->angle, 0);
    QCOMPARE(m_fx->stack.count(), before + 1);
    auto *reset = dynamic_cast<const QKeyframingUndoCommans *>(m_fx->stack.command(before));
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("Undo Commans:Keyframing reset Rotate"));
    QCOMPARE(reset->newValues().opacity, 100);
    QCOMPARE(reset->newValues().width, 100.0);
    QCOMPARE(reset->newValues().blur, 0.0);
    QCOMPARE(reset->keyframeTime(), 1000000);
    cleanup();
    init();

    // A text clip's keyframe has no Blur row.
    select(0, {0, 1000000}, 4);
    QVERIFY(!m_module->blurControl()->isVisible());
    for (const auto &row : m_module->rows())
        QVERIFY(!row.contains(m_module->blurControl()));
}

void TestKeyframingAttribute::undoFindsTheKeyframeByItsTime()
{
    select(0, {0, 1000000});
    QVERIFY(typeInto(m_module->opacityControl()->spinBox(), QStringLiteral("40"), m_editor.get()));
    QCOMPARE(blockKeyframeValue(keyframeAt(1000000))->opacity, 40);
    QCOMPARE(blockKeyframeValue(keyframeAt(0))->opacity, 100);
    const Frame edited = frame(1000000);
    QVERIFY(qAbs(edited.at(60, 60).r - 102) <= 4);

    m_fx->stack.undo();
    QCOMPARE(blockKeyframeValue(keyframeAt(1000000))->opacity, 100);
    QCOMPARE(m_module->opacityControl()->value(), 100);
    QVERIFY(frame(1000000).at(60, 60).r >= 250);
    m_fx->stack.redo();
    QCOMPARE(blockKeyframeValue(keyframeAt(1000000))->opacity, 40);
    QCOMPARE(frame(1000000).data, edited.data);

    // The keyframe moved to another time: undo finds none there and changes nothing.
    keyframeAt(1000000)->setStartTime(1200000);
    m_fx->stack.undo();
    QCOMPARE(blockKeyframeValue(keyframeAt(1200000))->opacity, 40);
    QCOMPARE(blockKeyframeValue(keyframeAt(0))->opacity, 100);

    // A command made without an active keyframe does nothing.
    for (int i = 0; i < m_clip->keyframeController()->keyframeCount(); ++i)
        m_clip->keyframeController()->keyframeAt(i)->setCheckState(0);
    QKeyframingUndoCommans orphan(m_module, QTransformValueData(), QTransformValueData());
    QCOMPARE(orphan.keyframeTime(), -1);
    orphan.undo();
    QCOMPARE(blockKeyframeValue(keyframeAt(0))->opacity, 100);
}

void TestKeyframingAttribute::clipWithoutSizeKeepsItsScale()
{
    // A reference copy without a size: base width and height are 0.
    select(0, {0, 1000000}, 3, 0, 0);
    QKeyframeValueData *value = blockKeyframeValue(keyframeAt(1000000));
    QCOMPARE(m_module->keyframingController()->currentData().baseWidth, 0.0);
    QVERIFY(typeInto(m_module->scaleControl()->spinBox(), QStringLiteral("50"), m_editor.get()));
    QCOMPARE(value->scaleW, 100.0);
    QCOMPARE(value->scaleH, 100.0);
    QVERIFY(!std::isnan(m_module->keyframingController()->currentData().width));
    QCOMPARE(m_fx->stack.count(), 0);
    // Its other rows still work.
    QVERIFY(typeInto(m_module->opacityControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    QCOMPARE(value->opacity, 30);
}

QTEST_MAIN(TestKeyframingAttribute)
#include "tst_keyframingattribute.moc"
