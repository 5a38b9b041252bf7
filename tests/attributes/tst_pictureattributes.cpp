// Tone, colour balance and compositing driven through their real widgets in an editor over a timeline in the
// preview composition: the record each row writes, the frame the engine renders from it, and one undo step
// per finished edit that restores record and pixels.

#include "attributes/QAttributeColorBalance.h"
#include "attributes/QAttributeCompositing.h"
#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QAttributeTone.h"
#include "attributes/QColorBalanceInfoUndoCommans.h"
#include "attributes/QImageColorSetWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QToneInfoUndoCommans.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTextEdit.h"

#include <QTimer>

#include <functional>

namespace {

// What a row's edit must do to the pixel at the clip's centre, or next to the edge of the edge picture.
enum PixelChange { Same, Darker, Brighter, HueTurned, Greyed, RedUp, EdgeSofter, EdgeHarder, Maximum, Product };

// A video record field by its name, as a double.
double field(const QVideoSettingData &v, const QString &name)
{
    // Lambdas rather than member pointers, because the record mixes integer and floating-point
    // fields and every one has to come out as a double that a data row can hold.
    static const QMap<QString, std::function<double(const QVideoSettingData &)>> fields{
        {"brightness", [](const QVideoSettingData &r) { return double(r.brightness); }},
        {"saturation", [](const QVideoSettingData &r) { return double(r.saturation); }},
        {"contrast", [](const QVideoSettingData &r) { return double(r.contrast); }},
        {"hue", [](const QVideoSettingData &r) { return r.hue; }},
        {"balance_red", [](const QVideoSettingData &r) { return double(r.balance_red); }},
        {"balance_blue", [](const QVideoSettingData &r) { return double(r.balance_blue); }},
        {"balance_green", [](const QVideoSettingData &r) { return double(r.balance_green); }},
        {"bilateral_radius", [](const QVideoSettingData &r) { return r.bilateral_radius; }},
        {"bilateral_blur", [](const QVideoSettingData &r) { return r.bilateral_blur; }},
        {"sharpen", [](const QVideoSettingData &r) { return r.sharpen; }},
        {"blur_variance", [](const QVideoSettingData &r) { return r.blur_variance; }},
        {"mix_mode", [](const QVideoSettingData &r) { return double(r.mix_mode); }},
    };
    // The name must be one of the keys above. For an unknown name value() returns an empty
    // std::function, and calling that throws std::bad_function_call instead of yielding a number.
    return fields.value(name)(v);
}

} // namespace

// Lets a PixelChange travel through a test data column. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(PixelChange)

class TestPictureAttributes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so every
    // row starts with a fresh fixture and an empty undo stack. The stack counts compared below
    // rely on that.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its data by the _data suffix. Renaming one of the two without the
    // other leaves the test without its rows.
    void rowWritesRecordAndPixels_data();
    void rowWritesRecordAndPixels();
    void recordReadBack_data();
    void recordReadBack();
    void resetsRecordTheWholeDefaultSet();
    void inactiveModulesKeepTheirRows();
    void sameBlendModeIsStillRecorded();
    void showValueFollowsManagerMode();

private:
    Frame frame() const;
    // The picture as an 80 x 60 clip centred on the 160 x 120 canvas, over a whole-canvas lower layer when given.
    void select(const QString &picture, const QString &lower = QString());
    QImageColorSetWgt *colorPage() const;
    QImageWaterSetWgt *picturePage() const;
    QString picture(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".png")); }

    QTemporaryDir m_dir;
    // The editor is connected to the play manager that lives in this fixture, so the fixture has
    // to outlive it. Members are destroyed in reverse order of declaration, which gives the same
    // order as cleanup().
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    // Plain pointer to the clip under test, as returned by the fixture's addClip(). It is valid
    // only between select() and cleanup().
    QMediaBlockChunk *m_clip = nullptr;
};

void TestPictureAttributes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    qRegisterMetaType<PixelChange>();
    // The colours leave room for the limits checked later. Grey is 128 per channel, a sum of 384,
    // so it can move by more than 60 either way. "colour" is (200,60,60), whose red leads green by
    // 140, above the 100 that the Greyed check asks of the picture before the edit.
    const QList<QPair<QString, QStringList>> pictures{
        {"grey", {"-f", "lavfi", "-i", "color=c=0x808080:s=80x60"}},
        {"colour", {"-f", "lavfi", "-i", "color=c=0xC83C3C:s=80x60"}},
        // Dark grey on the left half, light grey on the right.
        {"edge", {"-f", "lavfi", "-i", "nullsrc=s=80x60,geq=r='if(lt(X,40),64,192)':g='if(lt(X,40),64,192)':b='if(lt(X,40),64,192)'",
                  "-pix_fmt", "rgb24"}},
        {"upper", {"-f", "lavfi", "-i", "color=c=0xC08040:s=80x60"}},
        {"lower", {"-f", "lavfi", "-i", "color=c=0x4080C0:s=160x120"}},
    };
    // Stops at the first picture that can't be made. A failure in initTestCase() makes Qt Test
    // skip the remaining tests, so none of them runs on a missing file.
    for (const auto &p : pictures)
        QVERIFY(samples::make(picture(p.first), p.second + QStringList{"-frames:v", "1"}));
}

void TestPictureAttributes::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
}

void TestPictureAttributes::cleanup()
{
    // The editor goes first, while the manager it signals and the subject it was attached to still
    // exist. The fixture follows, and the clip pointer is cleared because it would dangle from
    // then on.
    m_editor.reset();
    m_fx.reset();
    m_clip = nullptr;
}

void TestPictureAttributes::select(const QString &source, const QString &lower)
{
    // The lower layer gets its track before the clip under test gets its own. Without a lower
    // picture the timeline holds just one clip.
    if (!lower.isEmpty())
        m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, lower, false, 1.0, 1.0, 160, 120);
    // At half scale on the 160 x 120 canvas the picture covers columns 40 to 119 and rows 30 to
    // 89. Picture column 40, where the edge picture turns light, therefore lands on canvas column
    // 80.
    m_clip = m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, source, false, 0.5, 0.5, 80, 60);
    m_editor = std::make_unique<QAttributeEditor>();
    // The work area's part: every write and every undo refreshes the clip in the preview.
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    // The manager is the context object and the editor the sender, so the connection ends when
    // either is destroyed and the captured pointers are not used after that. The edited block is
    // read when the signal arrives, not when the connection is made.
    connect(editor, &QAttributeEditor::emitSettingChangedRefresh, manager,
            [manager, editor] { manager->refreshBlockData(editor->dataChanger()->editBlock()); });
    connect(editor, &QAttributeEditor::emitUiSynchrRefreshData, manager, &QTLPlayManager::refreshBlockData);
    m_editor->resize(320, 900);
    m_editor->show();
    // The rows are driven by real key and mouse events and wait for keyboard focus, so the window
    // has to be on screen before a test touches it.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_fx->attach(m_editor.get());
    // Done last, once the refresh connections exist and the editor is attached.
    m_fx->subject.setCurrentBlock(m_clip);
}

QImageColorSetWgt *TestPictureAttributes::colorPage() const
{
    // Gives null when the page is missing or has another type. rowWritesRecordAndPixels() checks
    // for this before it asks the page for its modules.
    return qobject_cast<QImageColorSetWgt *>(m_editor->page(QAB::ColorAttribute));
}

QImageWaterSetWgt *TestPictureAttributes::picturePage() const
{
    return qobject_cast<QImageWaterSetWgt *>(m_editor->page(QAB::ImageAttribute));
}

Frame TestPictureAttributes::frame() const
{
    Frame f;
    // Every call asks for the same point in time, so two frames taken around an edit differ by the
    // edit and not by the position. Width and height are handed over to be filled in along with
    // the pixels.
    f.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
    return f;
}

void TestPictureAttributes::rowWritesRecordAndPixels_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("recordField");
    QTest::addColumn<double>("recordValue");
    QTest::addColumn<QString>("secondField");
    QTest::addColumn<PixelChange>("change");
    QTest::addColumn<QString>("command");

    // Brightness, contrast and saturation have 100 as their neutral record value and use two
    // slopes: one unit per slider step below zero, three above. So -100 gives 0, 0 gives 100, 60
    // gives 100 + 3 * 60 = 280 and 100 gives 400.
    QTest::newRow("brightness -100") << "grey" << "brightness" << "-100" << "brightness" << 0.0 << "" << Darker
                                     << "Undo Commans:Tone brightness";
    // Typing the value the row already shows must change nothing. The empty command column makes
    // the test expect an empty undo stack.
    QTest::newRow("brightness 0 (its start)") << "grey" << "brightness" << "0" << "brightness" << 100.0 << "" << Same
                                              << "";
    QTest::newRow("brightness 100") << "grey" << "brightness" << "100" << "brightness" << 400.0 << "" << Brighter
                                    << "Undo Commans:Tone brightness";
    QTest::newRow("contrast 60") << "edge" << "contrast" << "60" << "contrast" << 280.0 << "" << EdgeHarder
                                 << "Undo Commans:Tone contrast";
    // The slider's 100 steps span 180 degrees, so 50 becomes 50 * 180 / 100 = 90.
    QTest::newRow("hue 50") << "colour" << "hue" << "50" << "hue" << 90.0 << "" << HueTurned
                            << "Undo Commans:Tone hue";
    QTest::newRow("saturation -100") << "colour" << "saturation" << "-100" << "saturation" << 0.0 << "" << Greyed
                                     << "Undo Commans:Tone saturation";
    // Ends in the same state as the typed row above, but the slider passes through many values on
    // the way. The whole drag still has to leave a single undo step.
    QTest::newRow("saturation dragged to -100") << "colour" << "saturation" << "drag:-100" << "saturation" << 0.0 << ""
                                                << Greyed << "Undo Commans:Tone saturation";
    QTest::newRow("cyan-red dragged to 100") << "grey" << "red" << "drag:100" << "balance_red" << 100.0 << "" << RedUp
                                             << "Undo Commans:ColorBalance red";
    QTest::newRow("cyan-red 80") << "grey" << "red" << "80" << "balance_red" << 80.0 << "" << RedUp
                                 << "Undo Commans:ColorBalance red";
    // One slider writes two fields with the same value, 45 / 10 = 4.5, which is why this row names
    // a second field. The flat grey picture has nothing to smooth, so its pixels must stay as they
    // are.
    QTest::newRow("denoise 45") << "grey" << "denoise" << "45" << "bilateral_radius" << 4.5 << "bilateral_blur"
                                << Same << "Undo Commans:Compositing Denoise";
    // The record value is 50 * 10 * 0.19 / 1000 = 0.095.
    QTest::newRow("sharpness 50") << "edge" << "sharpness" << "50" << "sharpen" << 0.095 << "" << EdgeHarder
                                  << "Undo Commans:Compositing Sharpen";
    // Half the slider value is stored: 30 becomes 15.
    QTest::newRow("blur 30") << "edge" << "blur" << "30" << "blur_variance" << 15.0 << "" << EdgeSofter
                             << "Undo Commans:Compositing Blur";
    // For the blend rows the input is the index in the combo box, and the record stores the same
    // number.
    QTest::newRow("Lighten") << "upper" << "blend" << "1" << "mix_mode" << 1.0 << "" << Maximum
                             << "Undo Commans:Compositing Blending";
    QTest::newRow("Multiply") << "upper" << "blend" << "2" << "mix_mode" << 2.0 << "" << Product
                              << "Undo Commans:Compositing Blending";
}

void TestPictureAttributes::rowWritesRecordAndPixels()
{
    QFETCH(QString, source);
    QFETCH(QString, row);
    QFETCH(QString, input);
    QFETCH(QString, recordField);
    QFETCH(double, recordValue);
    QFETCH(QString, secondField);
    QFETCH(PixelChange, change);
    QFETCH(QString, command);

    // A blend mode shows only where there is something beneath the clip, so just these rows get a
    // lower layer.
    const bool blend = row == QLatin1String("blend");
    select(picture(source), blend ? picture(QStringLiteral("lower")) : QString());
    QImageColorSetWgt *colour = colorPage();
    QImageWaterSetWgt *pictures = picturePage();
    QVERIFY(colour && pictures);
    QAttributeTone *tone = colour->toneModule();
    QAttributeColorBalance *balance = colour->balanceModule();
    QAttributeCompositing *compositing = pictures->compositingModule();
    const QMap<QString, QSliderCtrl *> sliders{
        {"brightness", tone->brightnessControl()}, {"saturation", tone->saturationControl()},
        {"contrast", tone->contrastControl()},     {"hue", tone->hueControl()},
        {"red", balance->redControl()},            {"denoise", compositing->denoiseControl()},
        {"sharpness", compositing->sharpnessControl()}, {"blur", compositing->blurControl()}};

    // Record and frame are taken before the edit. They are the state that undo has to restore
    // further down.
    const QVideoSettingData original = m_fx->video(m_clip);
    const Frame before = frame();
    // Canvas column 80 is the first light one. 78 and 81 each lie one column away from the two
    // that touch the step, close enough for blur and sharpening to reach them.
    QVERIFY(!before.isNull());
    // The pixels looked at: the clip's centre, and either side of the edge picture's step (canvas x 80).
    const QPoint centre(80, 60), darkSide(78, 60), lightSide(81, 60);

    // The page has to be current before its combo box can take the focus, and focus may arrive
    // only after some events, hence the retrying check. From index 0, Down reaches entry 1 and End
    // reaches entry 2, each in one key press and so one edit.
    if (blend) {
        m_editor->setCurrtEditType(QAB::ImageAttribute);
        QComboBox *combo = compositing->blendControl()->comboBox();
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        // One choice, as one pick from the list: the next entry or the last one.
        QTest::keyClick(combo, input.toInt() == combo->count() - 1 ? Qt::Key_End : Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), input.toInt());
    } else {
        QSliderCtrl *slider = sliders.value(row);
        QVERIFY(slider);
        // The slider's own place in the widget tree decides which page to open, so the data rows
        // need no page column.
        m_editor->setCurrtEditType(colour->isAncestorOf(slider) ? QAB::ColorAttribute : QAB::ImageAttribute);
        // The prefix is cut off from the local copy of the input, so that every later
        // input.toInt() sees the bare number. With "drag:" left on, toInt() would return 0.
        if (input.startsWith(QLatin1String("drag:"))) {
            input = input.mid(5);
            QCOMPARE(dragSliderTo(slider, input.toInt()), input.toInt());
        } else {
            QVERIFY(typeInto(slider->spinBox(), input, m_editor.get()));
        }
        QCOMPARE(slider->value(), input.toInt());
    }

    const QVideoSettingData edited = m_fx->video(m_clip);
    // QCOMPARE compares doubles with a relative tolerance, so 0.095 need not match to the last
    // bit. Against an expected 0 that tolerance shrinks to nothing, and only an exact 0 passes.
    QCOMPARE(field(edited, recordField), recordValue);
    if (!secondField.isEmpty())
        QCOMPARE(field(edited, secondField), recordValue);

    const Frame after = frame();
    // Saved ahead of the checks, so the picture is there to look at when one of them fails. Spaces
    // in the row name become underscores, as in picture_contrast_60.png.
    after.save(QStringLiteral("picture_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    const Pixel b = before.at(centre.x(), centre.y()), a = after.at(centre.x(), centre.y());
    const QString seen = describe(b) + QStringLiteral(" -> ") + describe(a);
    switch (change) {
    case Same:
        // The tolerance covers the sum of the three channels, about one level of rounding in each.
        QVERIFY2(qAbs(a.sum() - b.sum()) <= 3, qPrintable(seen));
        break;
    case Darker:
        // For the grey picture, with a sum of 384, the result has to fall below 324. Brighter
        // mirrors this and needs more than 444.
        QVERIFY2(a.sum() + 60 < b.sum(), qPrintable(seen));
        break;
    case Brighter:
        QVERIFY2(a.sum() > b.sum() + 60, qPrintable(seen));
        break;
    case HueTurned:
        // A red picture turned by 90 degrees is red no longer.
        QVERIFY2(a.r < b.r - 40 && qMax(a.g, a.b) > b.g + 40, qPrintable(seen));
        break;
    case Greyed:
        // The channels must have become nearly equal, and the last condition makes sure they were
        // far apart before. A picture that was grey from the start would otherwise pass.
        QVERIFY2(qAbs(a.r - a.g) <= 6 && qAbs(a.g - a.b) <= 6 && qAbs(b.r - b.g) > 100, qPrintable(seen));
        break;
    case RedUp:
        QVERIFY2(a.r > b.r + 40 && a.r > a.g + 40, qPrintable(seen));
        break;
    case EdgeSofter:
    case EdgeHarder: {
        const Pixel d0 = before.at(darkSide.x(), darkSide.y()), l0 = before.at(lightSide.x(), lightSide.y());
        const Pixel d1 = after.at(darkSide.x(), darkSide.y()), l1 = after.at(lightSide.x(), lightSide.y());
        const QString edge = describe(d0) + describe(l0) + QStringLiteral(" -> ") + describe(d1) + describe(l1);
        // First makes sure that the untouched picture has its step where the samples are taken. If
        // the clip sat elsewhere, the comparisons that follow would say nothing about the edit.
        QVERIFY2(qAbs(d0.g - 64) <= 3 && qAbs(l0.g - 192) <= 3, qPrintable(edge));
        // Softening pulls both sides towards each other by more than 10 levels. Hardening pushes
        // them apart by at least 2, so 64 has to drop to 62 or less and 192 has to rise to 194 or
        // more.
        if (change == EdgeSofter)
            QVERIFY2(d1.g > d0.g + 10 && l1.g < l0.g - 10, qPrintable(edge));
        else
            QVERIFY2(d1.g <= d0.g - 2 && l1.g >= l0.g + 2, qPrintable(edge));
        break;
    }
    // The larger value of each channel wins, giving (192,128,192). Blue comes from the lower
    // layer, so the upper picture alone can't pass.
    case Maximum:
        // Upper (192,128,64) over lower (64,128,192).
        QVERIFY2(qAbs(a.r - 192) <= 3 && qAbs(a.g - 128) <= 3 && qAbs(a.b - 192) <= 3, qPrintable(seen));
        break;
    case Product:
        // Integer arithmetic gives (48,64,48): 192 * 64 / 255 is 48, 128 * 128 / 255 is 64.
        QVERIFY2(qAbs(a.r - 192 * 64 / 255) <= 3 && qAbs(a.g - 128 * 128 / 255) <= 3 && qAbs(a.b - 64 * 192 / 255) <= 3,
                 qPrintable(seen));
        break;
    }

    // With no command there is nothing to undo, so the row ends here.
    if (command.isEmpty()) {
        QCOMPARE(m_fx->stack.count(), 0);
        return;
    }
    // Exactly one entry, however many intermediate values the typing or the drag went through.
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), command);

    m_fx->stack.undo();
    QCOMPARE(field(m_fx->video(m_clip), recordField), field(original, recordField));
    const Pixel undone = frame().at(centre.x(), centre.y());
    QVERIFY2(qAbs(undone.sum() - b.sum()) <= 3, qPrintable(describe(undone)));
    // The pixel check above gives a readable message when it fails. This one covers the whole
    // frame byte by byte, which requires the engine to render the same state identically each
    // time.
    QCOMPARE(frame().data, before.data);
    QCOMPARE(m_fx->stack.count(), 1); // undoing pushed nothing

    m_fx->stack.redo();
    QCOMPARE(field(m_fx->video(m_clip), recordField), recordValue);
    QCOMPARE(frame().data, after.data);
    // The controls show the state redo brought back.
    if (blend)
        QCOMPARE(compositing->blendControl()->comboBox()->currentIndex(), input.toInt());
    else
        QCOMPARE(sliders.value(row)->value(), input.toInt());
}

void TestPictureAttributes::recordReadBack_data()
{
    QTest::addColumn<QString>("recordField");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("shown");

    // The inverse of what the panel writes. Above the neutral 100 the record is divided by the
    // slope: (250 - 100) / 3 = 50. Below it the difference is used as it is: 0 - 100 = -100.
    QTest::newRow("brightness 250") << "brightness" << 250.0 << "brightness" << 50;
    QTest::newRow("brightness 0") << "brightness" << 0.0 << "brightness" << -100;
    // From a project written elsewhere: kept at the ends instead of turning into huge values.
    QTest::newRow("brightness -50") << "brightness" << -50.0 << "brightness" << -100;
    // (1000 - 100) / 3 would be 300, which is held at the slider's end.
    QTest::newRow("contrast 1000") << "contrast" << 1000.0 << "contrast" << 100;
    QTest::newRow("hue 90") << "hue" << 90.0 << "hue" << 50;
    QTest::newRow("hue -180") << "hue" << -180.0 << "hue" << -100;
    // Written by the panel for 21 (37.8 degrees): read back as 21, not 20.
    QTest::newRow("hue 37.8") << "hue" << 21 * 180 / 100.0 << "hue" << 21;
    QTest::newRow("blur 15") << "blur_variance" << 15.0 << "blur" << 30;
    QTest::newRow("sharpen 0.095") << "sharpen" << 0.095 << "sharpness" << 50;
    // Stored as 0.1045. Like the hue and denoise rows beside it, this goes through a factor that
    // binary fractions can't hold exactly, so reading back has to round rather than cut off.
    QTest::newRow("sharpen for 55") << "sharpen" << 550 * 0.19 / 1000 << "sharpness" << 55;
    QTest::newRow("sharpen negative") << "sharpen" << -0.3 << "sharpness" << 0;
    QTest::newRow("denoise for 23") << "bilateral_radius" << 23 * 10 / 100.0 << "denoise" << 23;
}

void TestPictureAttributes::recordReadBack()
{
    QFETCH(QString, recordField);
    QFETCH(double, stored);
    QFETCH(QString, row);
    QFETCH(int, shown);

    select(picture(QStringLiteral("grey")));
    // A copy of the record is changed and then written straight to the clip, past the panel and
    // its undo commands. The controls learn of it through refreshEditBlock().
    QVideoSettingData v = m_fx->video(m_clip);
    if (recordField == QLatin1String("brightness"))
        v.brightness = int(stored);
    else if (recordField == QLatin1String("contrast"))
        v.contrast = int(stored);
    else if (recordField == QLatin1String("hue"))
        v.hue = stored;
    else if (recordField == QLatin1String("blur_variance"))
        v.blur_variance = stored;
    else if (recordField == QLatin1String("sharpen"))
        v.sharpen = stored;
    else if (recordField == QLatin1String("bilateral_radius"))
        v.bilateral_radius = v.bilateral_blur = stored;
    m_clip->mediaSettings()->setVideoSetting(v);
    m_editor->refreshEditBlock();

    QAttributeTone *tone = colorPage()->toneModule();
    QAttributeCompositing *compositing = picturePage()->compositingModule();
    const QMap<QString, QSliderCtrl *> sliders{
        {"brightness", tone->brightnessControl()}, {"contrast", tone->contrastControl()},
        {"hue", tone->hueControl()},               {"blur", compositing->blurControl()},
        {"sharpness", compositing->sharpnessControl()}, {"denoise", compositing->denoiseControl()}};
    // Besides the value, the reset button is checked with isVisibleTo(), which asks whether it
    // would show if the slider did. The slider may sit on a page that isn't current, where
    // isVisible() would be false in any case.
    QCOMPARE(sliders.value(row)->value(), shown);
    // The default copy holds the neutral record: a changed value shows its reset button.
    QCOMPARE(sliders.value(row)->resetButton()->isVisibleTo(sliders.value(row)), shown != 0);
}

void TestPictureAttributes::resetsRecordTheWholeDefaultSet()
{
    select(picture(QStringLiteral("grey")));
    QAttributeTone *tone = colorPage()->toneModule();
    QAttributeColorBalance *balance = colorPage()->balanceModule();
    QAttributeCompositing *compositing = picturePage()->compositingModule();
    m_editor->setCurrtEditType(QAB::ColorAttribute);
    QVERIFY(typeInto(tone->brightnessControl()->spinBox(), QStringLiteral("40"), m_editor.get()));
    QVERIFY(typeInto(tone->hueControl()->spinBox(), QStringLiteral("-30"), m_editor.get()));
    QVERIFY(typeInto(balance->blueControl()->spinBox(), QStringLiteral("25"), m_editor.get()));
    QVERIFY(typeInto(balance->greenControl()->spinBox(), QStringLiteral("-60"), m_editor.get()));
    QVERIFY(tone->hueControl()->resetButton()->isVisible());
    // One command per typed row, so the hue reset below lands at index 4 and the blue reset at
    // index 5.
    QCOMPARE(m_fx->stack.count(), 4);

    QTest::mouseClick(tone->hueControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->video(m_clip).hue, 0.0);
    // The typed 40 is stored as 100 + 3 * 40 = 220.
    QCOMPARE(m_fx->video(m_clip).brightness, 220); // the other rows keep their values
    QVERIFY(!tone->hueControl()->resetButton()->isVisible());
    QCOMPARE(m_fx->stack.count(), 5);
    QCOMPARE(m_fx->stack.text(4), QStringLiteral("Undo Commans:Tone reset hue"));
    auto *toneReset = dynamic_cast<const QToneInfoUndoCommans *>(m_fx->stack.command(4));
    QVERIFY(toneReset);
    // The click changes just the hue in the record, yet the command carries defaults for all tone
    // rows as its new values. Old and new values are in slider units: brightness is 40 here, not
    // 220, and hue is -30, not -54 degrees.
    QCOMPARE(toneReset->newValues(), QToneValueData());
    QCOMPARE(toneReset->oldValues(), (QToneValueData{40, 0, 0, -30}));

    QTest::mouseClick(balance->blueControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->stack.text(5), QStringLiteral("Undo Commans:ColorBalance reset Blue"));
    auto *balanceReset = dynamic_cast<const QColorBalanceInfoUndoCommans *>(m_fx->stack.command(5));
    QVERIFY(balanceReset);
    QCOMPARE(balanceReset->newValues(), QColorBalanceValueData());
    QCOMPARE(m_fx->video(m_clip).balance_blue, 0);
    // Green survives the click itself. The redo further down does not keep it, because it applies
    // the command's full set of new values.
    QCOMPARE(m_fx->video(m_clip).balance_green, -60);

    // Undo brings the reset row back; redo writes the whole default set.
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).balance_blue, 25);
    QCOMPARE(balance->blueControl()->value(), 25);
    m_fx->stack.redo();
    QCOMPARE(m_fx->video(m_clip).balance_blue, 0);
    // This was still -60 after the click, so redoing a reset leads to a different record than the
    // reset did at first.
    QCOMPARE(m_fx->video(m_clip).balance_green, 0);
    QCOMPARE(balance->greenControl()->value(), 0);

    // The blur row is on the other page, which has to be shown before its spin box and reset
    // button can take input.
    m_editor->setCurrtEditType(QAB::ImageAttribute);
    QVERIFY(typeInto(compositing->blurControl()->spinBox(), QStringLiteral("20"), m_editor.get()));
    QTest::mouseClick(compositing->blurControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->stack.text(m_fx->stack.count() - 1), QStringLiteral("Undo Commans:Compositing reset Blur"));
    QCOMPARE(m_fx->video(m_clip).blur_variance, 0.0);
}

void TestPictureAttributes::inactiveModulesKeepTheirRows()
{
    select(picture(QStringLiteral("grey")));
    QAttributeTone *tone = colorPage()->toneModule();
    QAttributeColorBalance *balance = colorPage()->balanceModule();
    // Switched off before the record changes. Active rows would follow the refresh and show 50 for
    // a brightness of 250 and 30 for red.
    tone->setToneActive(false);
    balance->setBalanceActive(false);
    QVideoSettingData v = m_fx->video(m_clip);
    v.brightness = 250;
    v.saturation = 250;
    v.balance_red = 30;
    m_clip->mediaSettings()->setVideoSetting(v);
    m_editor->refreshEditBlock();
    // Refreshes pass the inactive modules by.
    QCOMPARE(tone->brightnessControl()->value(), 0);
    QCOMPARE(tone->saturationControl()->value(), 0);
    QCOMPARE(balance->redControl()->value(), 0);
    // Single updates: brightness is ignored, saturation, contrast and hue are shown.
    tone->toneController()->setBrightness(20);
    tone->toneController()->setSaturation(-20);
    // The two tone rows differ on purpose: an inactive module still shows a single saturation
    // update but leaves its brightness row alone. The red row below behaves like brightness.
    QCOMPARE(tone->brightnessControl()->value(), 0);
    QCOMPARE(tone->saturationControl()->value(), -20);
    balance->balanceController()->setBalanceRed(10);
    QCOMPARE(balance->redControl()->value(), 0);

    tone->setToneActive(true);
    balance->setBalanceActive(true);
    m_editor->refreshEditBlock();
    // Shows 20 and 10 rather than the 50 and 30 that the record written above would give. The
    // single updates took effect while the modules were inactive, and only their display was held
    // back.
    QCOMPARE(tone->brightnessControl()->value(), 20);
    QCOMPARE(balance->redControl()->value(), 10);
}

void TestPictureAttributes::sameBlendModeIsStillRecorded()
{
    select(picture(QStringLiteral("upper")), picture(QStringLiteral("lower")));
    m_editor->setCurrtEditType(QAB::ImageAttribute);
    QAttributeCompositing *compositing = picturePage()->compositingModule();
    QComboBox *combo = compositing->blendControl()->comboBox();
    // Picking the entry that is already current can't be done with a key press that moves the
    // selection, so the signal is emitted directly. The panel records the choice although the mode
    // stays 0.
    emit combo->activated(0);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Compositing Blending"));
    QCOMPARE(m_fx->video(m_clip).mix_mode, 0);

    // A language change keeps the selection.
    emit combo->activated(2);
    compositing->retranslate();
    // Three entries, not six: the list is refilled rather than added to. Emitting activated()
    // doesn't move the combo box by itself, so index 2 has to come from the panel's handling of
    // the edit.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Lighten"));
}

void TestPictureAttributes::showValueFollowsManagerMode()
{
    select(picture(QStringLiteral("grey")));
    m_editor->setCurrtEditType(QAB::ColorAttribute);
    QAttributeTone *tone = colorPage()->toneModule();
    QGMBaseButton *button = tone->showValueButton();
    QVERIFY(!button->isVisible());
    m_editor->runManagerMode(true);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Show Value"));
    // The button sits at the right edge of the module with a 5 pixel margin.
    QCOMPARE(button->x(), tone->width() - button->width() - 5);
    m_editor->runManagerMode(false);
    QVERIFY(!button->isVisible());

    QVideoSettingData v = m_fx->video(m_clip);
    v.brightness = 250;
    v.hue = 37.5;
    v.balance_red = 40;   // R 100
    v.balance_blue = -20; // B -50
    v.balance_green = -30; // G -75, R becomes 100 - 37 = 63
    // No refresh follows: the text comes from the record and not from the sliders, whose whole
    // steps can't express a hue of 37.5. The two sums below are -10.7806 and 66.9675. They are cut
    // towards zero, and rounding would give -11 and 67 instead.
    m_clip->mediaSettings()->setVideoSetting(v);
    // U = trunc(-25 - 10.6281 + 24.8475) = -10, V = trunc(31.5 + 31.4025 + 4.065) = 66.
    QCOMPARE(tone->toneController()->showValueText(),
             QStringLiteral("brightness:250\nsaturation:100\ncontrast:100\nhue:37.5\noffset_u:-10\noffset_v:66\n"));

    // The box itself, modal, holds the same text; closed here by the test once it shows.
    QString shown;
    // Armed before the click, because the modal box keeps mouseClick() from returning and the
    // timer then fires inside the box's own event loop. It fires once, so the box has to be up
    // within 300 ms.
    QTimer::singleShot(300, [&shown] {
        // The test holds no pointer to the box, so it is looked up among the visible top-level
        // windows. reject() ends the modal loop and lets the click return.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QGMMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            if (auto *edit = box->findChild<QGMTextEdit *>())
                shown = edit->textEdit()->toPlainText();
            box->reject();
        }
    });
    // The button was hidden again when manager mode was switched off above, and it has to be
    // visible to be clicked.
    m_editor->runManagerMode(true);
    QTest::mouseClick(button, Qt::LeftButton);
    // The string stays empty if no box was found, so this also proves that the box appeared.
    QVERIFY(shown.startsWith(QStringLiteral("brightness:250\nsaturation:100")));
}

// Supplies main() with an application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPictureAttributes)
#include "tst_pictureattributes.moc"
