// The area tool page over tool clips of every kind in the preview composition: which modules and rows each
// kind shows, what each tool's row does to the picture inside the tool's rectangle (and nothing outside),
// and the value conversions of its rows.

#include "attributes/QAreaEffectSetWgt.h"
#include "attributes/QAreaToolInfoUndoCommans.h"
#include "attributes/QAttributeAreaTool.h"
#include "attributes/QAttributeColorBalance.h"
#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeTone.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <functional>

using RecordEdit = std::function<void(QVideoSettingData &)>;
// Makes the std::function type storable in a QVariant, which QTest needs to carry it as a column
// of test data and to fetch it again.
Q_DECLARE_METATYPE(RecordEdit)

class TestAreaToolAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Builds a fixture without an editor or a tool clip; those come from select(), which a test
    // calls with the kind it wants. valueCases() also calls cleanup() and init() by hand to start
    // afresh between tools.
    void init();
    void cleanup();

    void modulesAndRowsPerKind_data();
    void modulesAndRowsPerKind();
    void rowChangesOnlyItsArea_data();
    void rowChangesOnlyItsArea();
    void invertMirrorsItsChannels_data();
    void invertMirrorsItsChannels();
    void valueCases();
    void resetAndUndo();

private:
    Frame frame() const;
    // A tool of a kind over the centre of the canvas (pixels 40..119 x 30..89) above a textured picture.
    void select(int kind, const RecordEdit &edit = RecordEdit());
    QAreaEffectSetWgt *page() const { return qobject_cast<QAreaEffectSetWgt *>(m_editor->page(QAB::AreaToolAttribute)); }

    // Holds the generated picture for the whole run and removes it from disk when the test object
    // goes.
    QTemporaryDir m_dir;
    QString m_under;
    // Declared before the editor, so that the editor, which is attached to this fixture, is
    // destroyed first here as well as in cleanup().
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    // The tool clip under test, made by select() and put on a timeline track. It is not deleted
    // through this pointer; cleanup() just clears it along with the fixture.
    QMediaBlockChunk *m_clip = nullptr;
};

void TestAreaToolAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    // Coloured stripes 8 pixels wide with a vertical ramp: texture for every tool.
    m_under = m_dir.filePath(QStringLiteral("under.png"));
    // Red alternates between 230 and 40 every 8 columns and blue between 200 and 60 every 8 rows,
    // while green climbs from 0 to 238 over the 120 rows without reaching the limit of a byte.
    // Neighbouring areas thus differ in both directions, which a tool such as mosaic or blur needs
    // to leave a visible trace.
    QVERIFY(samples::make(m_under, {"-f", "lavfi", "-i",
                                    "nullsrc=s=160x120,geq=r='if(lt(mod(X,16),8),230,40)':g='Y*2':b='if(lt(mod(Y,16),8),200,60)'",
                                    "-pix_fmt", "rgb24", "-frames:v", "1"}));
}

void TestAreaToolAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
}

void TestAreaToolAttribute::cleanup()
{
    // The editor goes before the fixture because it is attached to the fixture and its signals are
    // connected to the fixture's play manager.
    m_editor.reset();
    m_fx.reset();
    m_clip = nullptr;
}

Frame TestAreaToolAttribute::frame() const
{
    Frame f;
    // Half a second lies inside the tool clip, which runs from 0 to 2 seconds, so the tool takes
    // part in the rendered picture.
    f.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
    return f;
}

// The record is completed before the clip is made from it, so the changes made by edit belong to
// the clip's starting state and leave no step on the undo stack. The editor comes last and meets a
// timeline that is already filled.
void TestAreaToolAttribute::select(int kind, const RecordEdit &edit)
{
    // The picture gets a track of its own, added before the tool's track, and gives the tool
    // something to work on.
    m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, m_under, false, 1.0, 1.0, 160, 120);
    QBaseMediaInfo info;
    info.mType = 13;
    info.mToolType = kind;
    info.mHasVideo = true;
    QVideoSettingData v;
    v.xpos = v.ypos = 0; // centred
    // Sizes are fractions of the canvas: half of 160 by 120 is 80 by 60, and centring puts the
    // left edge at (160 - 80) / 2 = 40 and the top edge at (120 - 60) / 2 = 30.
    v.width = v.height = 0.5;
    // Calling an empty std::function would throw, so a test without special start values skips
    // this step.
    if (edit)
        edit(v);
    info.setVideoData(v);
    m_clip = TimelineFixture::makeClip(info, 128, 0, 2 * AttributePanelFixture::kSecond, 0,
                                       2 * AttributePanelFixture::kSecond);
    m_clip->setHasVideo(true);
    // The area tool module shows this name as its title, which modulesAndRowsPerKind() compares.
    m_clip->setChunkName(QStringLiteral("Tool %1").arg(kind).toStdString());
    m_fx->timeline.tracks->addBlockChunk(m_fx->timeline.addTrack(), m_clip);

    m_editor = std::make_unique<QAttributeEditor>();
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    // The edited clip is looked up when the signal arrives and not captured here, so the refresh
    // follows whatever clip the editor holds at that moment. The manager as context object ends
    // the connection when it is destroyed.
    connect(editor, &QAttributeEditor::emitSettingChangedRefresh, manager,
            [manager, editor] { manager->refreshBlockData(editor->dataChanger()->editBlock()); });
    connect(editor, &QAttributeEditor::emitUiSynchrRefreshData, manager, &QTLPlayManager::refreshBlockData);
    m_editor->resize(320, 900);
    m_editor->show();
    // The tests below read isVisible() and send mouse and key events, so the window has to be on
    // screen before they start.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_fx->attach(m_editor.get());
    // Selecting the clip after the editor is attached is what brings up the area tool page; the
    // two checks below confirm that it exists and is the one shown.
    m_fx->subject.setCurrentBlock(m_clip);
    QVERIFY(page());
    QVERIFY(page()->isVisible());
}

void TestAreaToolAttribute::modulesAndRowsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("modules"); // t transform, c tone, b colour balance, a area tool
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("1 mosaic") << 1 << "ta" << QStringList{"Strength:"};
    QTest::newRow("2 magnify") << 2 << "ta" << QStringList{"Ratio:"};
    QTest::newRow("3 invert") << 3 << "ta" << QStringList{"Luminance:", "Chroma:"};
    QTest::newRow("4 blur") << 4 << "ta" << QStringList{"Blur Amount:"};
    QTest::newRow("5 sharpen") << 5 << "ta" << QStringList{"Strength:"};
    QTest::newRow("6 smooth") << 6 << "ta" << QStringList{"Strength:"};
    // The tone and colour balance kinds have no area tool module, so their empty row list is not
    // compared. For the unknown kind at the end the module is shown and the empty list is a real
    // expectation.
    QTest::newRow("7 tone") << 7 << "tcb" << QStringList();
    QTest::newRow("8 colour filter") << 8 << "ta" << QStringList{"Strength:"};
    QTest::newRow("9 effect filter") << 9 << "ta" << QStringList{"Strength:"};
    QTest::newRow("10 colour balance") << 10 << "tb" << QStringList();
    QTest::newRow("42 unknown") << 42 << "ta" << QStringList();
}

void TestAreaToolAttribute::modulesAndRowsPerKind()
{
    QFETCH(int, kind);
    QFETCH(QString, modules);
    QFETCH(QStringList, rows);

    select(kind);
    QAreaEffectSetWgt *p = page();
    QCOMPARE(p->transformModule()->isVisible(), modules.contains('t'));
    QCOMPARE(p->toneModule()->isVisible(), modules.contains('c'));
    QCOMPARE(p->balanceModule()->isVisible(), modules.contains('b'));
    QCOMPARE(p->areaToolModule()->isVisible(), modules.contains('a'));
    // Visibility and the active state are separate properties of the module, so both have to agree
    // with the expected letters.
    QCOMPARE(p->toneModule()->isToneActive(), modules.contains('c'));
    QCOMPARE(p->balanceModule()->isBalanceActive(), modules.contains('b'));
    // Only scale and position of the rectangle.
    QCOMPARE(p->transformModule()->rows().size(), 2);

    QAttributeAreaTool *tool = p->areaToolModule();
    if (modules.contains('a')) {
        QCOMPARE(tool->title(), QStringLiteral("Tool %1").arg(kind));
        QStringList shown;
        // Labels are gathered in display order, and the comparison below is sensitive to it:
        // Luminance must come before Chroma for the invert kind.
        for (const auto &row : tool->rows())
            for (QBaseMediaControl *control : row) {
                QVERIFY(control->isVisible());
                shown << control->labelText();
            }
        QCOMPARE(shown, rows);
        // Every control outside the rows is hidden, U and V always.
        int visible = 0;
        // Counts the visible controls among the module's direct children, including those that
        // rows() does not list. A control left over from another kind would make the count exceed
        // the expected labels.
        for (QBaseMediaControl *control : tool->findChildren<QBaseMediaControl *>(QString(), Qt::FindDirectChildrenOnly))
            visible += control->isVisible();
        QCOMPARE(visible, rows.size());
        QVERIFY(!tool->invertUControl()->isVisible() && !tool->invertVControl()->isVisible());
    }

    // A clip whose record hides the transform hides the module.
    m_fx->subject.setCurrentBlock(nullptr);
    // The whole record is read, changed in one field and written back, which keeps the tool's
    // kind, place and values as they were.
    QVideoSettingData v = m_fx->video(m_clip);
    v.aux_flag_3 = false; // showTransform
    m_clip->mediaSettings()->setVideoSetting(v);
    // The clip was deselected before its record changed, and selecting it again makes the page
    // take up the new value.
    m_fx->subject.setCurrentBlock(m_clip);
    QVERIFY(!p->transformModule()->isVisible());
}

void TestAreaToolAttribute::rowChangesOnlyItsArea_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<RecordEdit>("start");
    QTest::addColumn<QString>("input"); // typed into the row's box, or "click" for the Luminance box

    // An empty edit, which select() skips, so these tools start from the record's own values.
    const RecordEdit none;
    QTest::newRow("mosaic") << 1 << none << "60";
    QTest::newRow("magnify") << 2 << none << "300";
    QTest::newRow("invert luminance") << 3 << none << "click";
    QTest::newRow("blur") << 4 << none << "80";
    QTest::newRow("sharpen") << 5 << none << "100";
    QTest::newRow("smooth") << 6 << none << "100";
    // The colour filter scales the tool's own colour values by its strength.
    QTest::newRow("colour filter") << 8 << RecordEdit([](QVideoSettingData &v) {
        // Zero saturation is the colour change to be applied, and zero strength keeps it out of
        // the first picture. Typing 100 then brings it in at full strength.
        v.saturation = 0;
        v.param_strength = 0;
    }) << "100";
    QTest::newRow("effect filter") << 9 << RecordEdit([](QVideoSettingData &v) {
        // The filter is named but has no strength yet, so the first picture is unfiltered and the
        // typed 100 makes the difference.
        v.filterEffName = QStringLiteral("sepia");
        v.filterEff_strength = 0;
    }) << "100";
    QTest::newRow("tone brightness") << 7 << none << "80";
    QTest::newRow("colour balance") << 10 << none << "90";
}

void TestAreaToolAttribute::rowChangesOnlyItsArea()
{
    QFETCH(int, kind);
    QFETCH(RecordEdit, start);
    QFETCH(QString, input);

    select(kind, start);
    const Frame before = frame();
    QAttributeAreaTool *tool = page()->areaToolModule();
    // Stays null for the invert kind, which has check boxes in place of a number and is driven by
    // the click below.
    QAbstractSpinBox *box = nullptr;
    switch (kind) {
    case 1: box = tool->mosaicControl()->spinBox(); break;
    case 2: box = tool->magnifyControl()->spinBox(); break;
    case 4: box = tool->blurControl()->spinBox(); break;
    case 5: box = tool->sharpenControl()->spinBox(); break;
    case 6: box = tool->smoothControl()->spinBox(); break;
    case 7: box = page()->toneModule()->brightnessControl()->spinBox(); break;
    case 8: box = tool->filterColorControl()->spinBox(); break;
    case 9: box = tool->filterEffectControl()->spinBox(); break;
    case 10: box = page()->balanceModule()->redControl()->spinBox(); break;
    default: break;
    }
    if (input == QLatin1String("click"))
        QTest::mouseClick(tool->invertYControl()->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
    else
        QVERIFY(typeInto(box, input, m_editor.get()));
    // The value is typed key by key, yet the edit must end as a single undo step: the three keys
    // of 300 give one command, not three.
    QCOMPARE(m_fx->stack.count(), 1);

    const Frame after = frame();
    // Keeps the picture for looking at, with spaces in the row's name turned into underscores, as
    // in areatool_tone_brightness.png. Whether saving works does not affect the result.
    after.save(QStringLiteral("areatool_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    // Inside the rectangle with a pixel of slack, and outside it with two.
    const QRect inner(41, 31, 78, 58), outer(38, 28, 84, 64);
    int inside = 0, outside = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const Pixel a = after.at(x, y), b = before.at(x, y);
            // The differences of the three channels are added up and small ones ignored: a shift
            // of 4 in each channel gives 12 and does not count, while 13 in a single channel does.
            const bool changed = qAbs(a.r - b.r) + qAbs(a.g - b.g) + qAbs(a.b - b.b) > 12;
            if (inner.contains(x, y))
                inside += changed;
            else if (!outer.contains(x, y))
                outside += changed;
        }
    // An eighth of the 4524 inner pixels, 565 in whole numbers, has to be exceeded. The bar is low
    // because a tool such as sharpen works near edges and leaves flat areas almost alone.
    QVERIFY2(inside > 78 * 58 / 8, qPrintable(QString::number(inside)));
    QCOMPARE(outside, 0);

    m_fx->stack.undo();
    // Undo and redo are compared byte for byte without tolerance, since the same record has to
    // render the same picture.
    QCOMPARE(frame().data, before.data);
    m_fx->stack.redo();
    QCOMPARE(frame().data, after.data);
}

namespace {

struct Yuv
{
    // y runs from 0 to 255, while u and v are centred on zero, so the opposite colour is simply
    // the negated pair.
    double y, u, v;
};

// Uses the full range BT.601 weights. Those of u and v each add up to zero, so a grey pixel of 100
// gives y 100 and no colour.
Yuv yuvOf(const Pixel &p)
{
    return {0.299 * p.r + 0.587 * p.g + 0.114 * p.b, -0.168736 * p.r - 0.331264 * p.g + 0.5 * p.b,
            0.5 * p.r - 0.418688 * p.g - 0.081312 * p.b};
}

} // namespace

// The invert boxes mirror their channels inside the rectangle: Luminance turns dark into light and light
// into dark keeping the colour, Chroma swaps the colour for its opposite keeping the brightness.
void TestAreaToolAttribute::invertMirrorsItsChannels_data()
{
    QTest::addColumn<bool>("luminance");
    QTest::newRow("Luminance") << true;
    QTest::newRow("Chroma") << false;
}

void TestAreaToolAttribute::invertMirrorsItsChannels()
{
    QFETCH(bool, luminance);
    select(3);
    const Frame before = frame();
    QAttributeAreaTool *tool = page()->areaToolModule();
    QGMCheckBox *box = (luminance ? tool->invertYControl() : tool->invertUVControl())->checkBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_fx->stack.count(), 1);
    const Frame after = frame();
    after.save(QStringLiteral("areatool_invert_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));

    // The texture's strong colours leave the gamut when mirrored: the clamped pixels stay close on average
    // and every one of them still flips.
    const QRect inner(41, 31, 78, 58), outer(38, 28, 84, 64);
    double error = 0;
    int flipped = 0, inside = 0, outside = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const Pixel a = after.at(x, y), b = before.at(x, y);
            if (inner.contains(x, y)) {
                const Yuv was = yuvOf(b), is = yuvOf(a);
                ++inside;
                if (luminance) {
                    // The brightness should become 255 minus what it was, and colour drift counts
                    // half. A pixel of brightness 60 that lands on 190 and not 195, with u off by
                    // 4 and v by 2, adds 5 + 2 + 1 = 8.
                    error += qAbs(is.y - (255 - was.y)) + qAbs(is.u - was.u) / 2 + qAbs(is.v - was.v) / 2;
                    // Dark below 100 must turn light above 155 and the other way round. Values
                    // from 100 to 155 count as flipped regardless, because their mirror image
                    // stays in the same band: 120 becomes 135.
                    flipped += (was.y < 100 && is.y > 155) || (was.y > 155 && is.y < 100) ||
                               (was.y >= 100 && was.y <= 155);
                } else {
                    // A colour swapped for its opposite cancels the old one, so both sums are zero
                    // for a perfect mirror, and the brightness term catches unwanted lightening.
                    error += qAbs(is.y - was.y) + qAbs(is.u + was.u) + qAbs(is.v + was.v);
                    // The product is zero or negative when the sign has changed or when one of the
                    // values has no colour to flip.
                    flipped += (was.u * is.u <= 0) && (was.v * is.v <= 0);
                }
            } else if (!outer.contains(x, y)) {
                // Stricter than the row test: here a difference of a single step in one channel
                // already counts.
                outside += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        }
    QCOMPARE(flipped, inside);
    // An empty picture fails here too, since zero divided by zero does not compare as less than 8.
    QVERIFY2(error / inside < 8, qPrintable(QString::number(error / inside)));
    QCOMPARE(outside, 0);

    m_fx->stack.undo();
    QCOMPARE(frame().data, before.data);
    m_fx->stack.redo();
    QCOMPARE(frame().data, after.data);
}

void TestAreaToolAttribute::valueCases()
{
    // Sharpen 30 stores 0.3.
    select(5);
    QAttributeAreaTool *tool = page()->areaToolModule();
    QVERIFY(typeInto(tool->sharpenControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    // The controller counts in thousandths and the record in fractions, so the 30 of the row
    // becomes 300 here and 0.3 in the record.
    QCOMPARE(tool->toolController()->currentData().sharpen, 300);
    QCOMPARE(m_fx->video(m_clip).sharpen, 0.3);
    // Undo back to sharpen 0 writes 0.
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).sharpen, 0.0);
    QCOMPARE(tool->sharpenControl()->value(), 0);
    // A setter for another kind changes nothing.
    tool->toolController()->setMosaic(50);
    QCOMPARE(tool->toolController()->currentData().mosaic, 0);
    QCOMPARE(m_fx->video(m_clip).mosaic, 0.0);
    // The next tool needs a fresh timeline and an empty undo stack. The old page dies with its
    // editor, which is why tool is fetched again after every select() below.
    cleanup();
    init();

    // Smooth 30 stores -0.3; -0.3 reads back as smooth 300, sharpen 0.
    select(6);
    tool = page()->areaToolModule();
    QVERIFY(typeInto(tool->smoothControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    // Sharpen and smooth share one field of the record: positive values sharpen and negative ones
    // smooth.
    QCOMPARE(m_fx->video(m_clip).sharpen, -0.3);
    // Loads the values from the record again, so the checks below test the way back and not what
    // the row remembered from typing.
    m_editor->refreshEditBlock();
    QCOMPARE(tool->toolController()->currentData().smooth, 300);
    QCOMPARE(tool->toolController()->currentData().sharpen, 0);
    QCOMPARE(tool->smoothControl()->value(), 30);
    cleanup();
    init();

    // Filter effect 40 stores 4000.0.
    select(9);
    tool = page()->areaToolModule();
    QVERIFY(typeInto(tool->filterEffectControl()->spinBox(), QStringLiteral("40"), m_editor.get()));
    // The record holds a hundred times the percentage shown in the row.
    QCOMPARE(m_fx->video(m_clip).filterEff_strength, 4000.0);
    m_editor->refreshEditBlock();
    QCOMPARE(tool->filterEffectControl()->value(), 40);
    cleanup();
    init();

    // Magnify: the middle of the slider's travel is 450 %; 250 typed moves the slider to 150.
    select(2);
    tool = page()->areaToolModule();
    QGMBaseSlider *slider = tool->magnifyControl()->slider();
    QCOMPARE(tool->magnifyControl()->spinBox()->value(), 100.0);
    // The travel starts after the margin, so half of the usable length is added to it. The
    // slider's value is the ratio minus 100, and its span of 700 puts the middle at 100 + 350 =
    // 450.
    const QPoint middle(slider->startMargin() + slider->usableLength() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, middle);
    dragMove(slider, middle);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
    const int reached = m_fx->video(m_clip).overlayScaleW;
    // One pixel of travel is worth 700 divided by the usable length, plus one for rounding. With a
    // length of 140 pixels that allows 5 + 1 = 6 either way, so 444 to 456 would pass.
    QVERIFY2(qAbs(reached - 450) <= 700 / slider->usableLength() + 1, qPrintable(QString::number(reached)));
    QCOMPARE(m_fx->video(m_clip).overlayScaleH, reached);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:AreaTool Magnify"));
    QVERIFY(typeInto(tool->magnifyControl()->spinBox(), QStringLiteral("250"), m_editor.get()));
    QCOMPARE(m_fx->video(m_clip).overlayScaleW, 250);
    QCOMPARE(slider->value(), 150.0);
    QCOMPARE(m_fx->stack.count(), 2);
    m_fx->stack.undo();
    // Undoing the typed value returns to the ratio reached by the drag and not to the initial 100,
    // as drag and typing are separate steps.
    QCOMPARE(m_fx->video(m_clip).overlayScaleW, reached);
    cleanup();
    init();

    // Invert: Chroma is checked only when both U and V hold the inverted mark.
    select(3, [](QVideoSettingData &v) { v.offset_u = QAreaToolController::InvertedOffset; });
    tool = page()->areaToolModule();
    QVERIFY(!tool->invertUVControl()->checkBox()->isChecked());
    QVideoSettingData v = m_fx->video(m_clip);
    v.offset_v = QAreaToolController::InvertedOffset;
    m_clip->mediaSettings()->setVideoSetting(v);
    // The second mark was written straight into the record, so the page has to be told to read it.
    // No undo step arises from this, and the click below becomes the first command on the stack.
    m_editor->refreshEditBlock();
    QVERIFY(tool->invertUVControl()->checkBox()->isChecked());
    QTest::mouseClick(tool->invertUVControl()->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_fx->video(m_clip).offset_u, 0);
    QCOMPARE(m_fx->video(m_clip).offset_v, 0);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:AreaTool InvertUV"));
}

void TestAreaToolAttribute::resetAndUndo()
{
    select(4);
    QAttributeAreaTool *tool = page()->areaToolModule();
    QVERIFY(typeInto(tool->blurControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    // The record keeps half of the number shown: 30 in the row is 15.0 here.
    QCOMPARE(m_fx->video(m_clip).blur_variance, 15.0);
    QVERIFY(tool->blurControl()->resetButton()->isVisible());
    // An edit that ends on its start value records nothing.
    QVERIFY(typeInto(tool->blurControl()->spinBox(), QStringLiteral("30"), m_editor.get()));
    QCOMPARE(m_fx->stack.count(), 1);

    QTest::mouseClick(tool->blurControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->video(m_clip).blur_variance, 0.0);
    QCOMPARE(m_fx->stack.count(), 2);
    // The stack hands out the base class. The cast yields null for another kind of command, and it
    // is needed to read the values the command stores.
    auto *reset = dynamic_cast<const QAreaToolInfoUndoCommans *>(m_fx->stack.command(1));
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("Undo Commans:AreaTool reset Blur"));
    // A reset command carries the complete set of tool values, so the whole set is compared with
    // the defaults and not just the blur.
    QCOMPARE(reset->newValues(), tool->toolController()->defaultData());
    QCOMPARE(reset->oldValues().blur, 15.0);
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).blur_variance, 15.0);
    QCOMPARE(tool->blurControl()->value(), 30);
}

// The class with Q_OBJECT lives in this source file, so its generated code has to be included
// after the class, below.
QTEST_MAIN(TestAreaToolAttribute)
#include "tst_areatoolattribute.moc"
