// The split-screen attribute form on real cells of the cell model, over clips made by the ffmpeg command: what each
// control writes into the cell, what it shows again, its reset button, and what merely showing a cell does.

#include "splitscreen/QGMSSBaseMediaControl.h"
#include "splitscreen/QGMSSSplitScreenSetForm.h"
#include "splitscreen/QGMSSSpWgt.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "tests/vidloom/MediaSamples.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSSDateTimeEdit.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cmath>
#include <memory>


namespace {

// Stands in the shownAgain column for "skip the comparison". INT_MIN lies far outside the values
// the number boxes show in these tables, so it cannot be mistaken for an expected reading.
constexpr int kNoCheck = INT_MIN;

// Describes one sample file. The members are filled by position in initTestCase (path, width,
// height, audio, picture), so a new member belongs at the end unless those lists change too.
struct Clip
{
    QString path;
    int width = 0, height = 0;
    bool audio = false;
    bool picture = false;
};

// The form's record fields by their project keys.
double field(const QGMSSSplitScreenInfo &cell, const QString &key)
{
    // Both settings are taken out of the cell as local values; the table below joins them under
    // one set of keys. The split time exists twice, as splitTime in the image setting and as
    // split_time in the audio setting, and the two are read separately.
    const QGMSSImageSetting s = cell.imageSetting();
    const QGMSSAudioSetting a = cell.audioSetting();
    const QHash<QString, double> values{
        {"pos_x", s.pos_x},           {"pos_y", s.pos_y},
        {"width", s.width},           {"height", s.height},
        {"angle", s.angle},           {"mirror", s.mirror},
        {"vFlip", s.vFlip},           {"alpha", s.alpha},
        {"offset_y", s.offset_y},     {"brightness", s.brightness},
        {"saturation", s.saturation}, {"contrast", s.contrast},
        {"hue", s.hue},               {"red", s.red},
        {"blue", s.blue},             {"green", s.green},
        {"sharpen", s.sharpen},       {"bilateral_radius", s.bilateral_radius},
        {"bilateral_blur", s.bilateral_blur}, {"splitTime", double(s.splitTime)},
        {"volume", a.volume},         {"split_time", double(a.split_time)}};
    // An unknown key gives NaN, which equals nothing, not even itself. A misspelt key therefore
    // fails the tolerance and equality checks instead of passing as 0.
    return values.value(key, qQNaN());
}

// Has to list the same keys as the table in field(). A key missing here would drop out of the
// "nothing else changed" checks without a sign, while a key missing there would read as NaN.
QStringList allFields()
{
    return {"pos_x", "pos_y", "width", "height", "angle", "mirror", "vFlip", "alpha", "offset_y", "brightness",
            "saturation", "contrast", "hue", "red", "blue", "green", "sharpen", "bilateral_radius", "bilateral_blur",
            "splitTime", "volume", "split_time"};
}

// Copies the fields out as plain numbers, so a later edit of the cell does not reach a snapshot
// taken before it. Tests compare two of them to see what an action changed.
QMap<QString, double> snapshot(const QGMSSSplitScreenInfo &cell)
{
    QMap<QString, double> out;
    for (const QString &key : allFields())
        out[key] = field(cell, key);
    return out;
}

} // namespace

// Qt Test runs initTestCase once, then init before every test function and every data row, and
// feeds each function from the slot of the same name ending in _data. The clips are shared by all
// tests, while form and cells are made afresh. A test typically makes a cell, shows it in the
// form, works one control and then reads the cell through field() or snapshot().
class TestSplitScreenForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Clip m_video;   // with sound
    Clip m_silent;  // a video without sound
    Clip m_picture;
    // Replaced in init(), so a control pointer obtained from it is good for the current row alone.
    // Look controls up again through control() or slider() in each test.
    std::unique_ptr<QGMSSSplitScreenSetForm> m_form;

    // The caller owns the cell and gives the form a raw pointer to it, so the result has to stay
    // in a variable for as long as the test works with the form.
    std::unique_ptr<QGMSSSplitScreenInfo> makeCell(const Clip &clip, const QSize &resolution = QSize(640, 360));
    QGMSSSliderCtrl *slider(const QString &name) const;
    QGMSSBaseMediaControl *control(const QString &name) const;
    void type(QGMSSSliderCtrl *ctrl, int value);

private slots:
    void initTestCase();
    void init();
    void conversion_data();
    void conversion();
    void shownValues_data();
    void shownValues();
    void resetRestoresFittedSetting_data();
    void resetRestoresFittedSetting();
    void flipButtons();
    void scaleKeepsCentre_data();
    void scaleKeepsCentre();
    void position_data();
    void position();
    void splitTimeWritesBothTimes();
    void sectionsFollowTheResource_data();
    void sectionsFollowTheResource();
    void showingACellWritesNothing();
    void formLook();
};

std::unique_ptr<QGMSSSplitScreenInfo> TestSplitScreenForm::makeCell(const Clip &clip, const QSize &resolution)
{
    auto cell = std::make_unique<QGMSSSplitScreenInfo>();
    cell->setMackFile(m_dir.filePath("mask.png"));
    // The cell is the left half of the frame, 320 x 360 px at the default resolution. Rectangle
    // and resolution are set before changeMedia, so the clip has a known area to fit. The 320 x
    // 240 clip must grow 1.5 times to cover it, giving 480 x 360 px, or 0.75 x 1 of the frame,
    // with its left edge at (160 - 240) / 640 = -0.125.
    cell->setImageRect(QRectF(0.0, 0.0, 0.5, 1.0));
    cell->setResolution(resolution);
    QGMSSResourceInfo info;
    info.m_fileName = QFileInfo(clip.path).fileName();
    info.m_resourcesPath = clip.path;
    info.m_width = clip.width;
    info.m_height = clip.height;
    info.m_hasAudio = clip.audio;
    info.m_onlyPicture = clip.picture;
    // Durations are in microseconds, so 2000000 is 2 s; a picture has none.
    info.m_duration = clip.picture ? 0 : 2000000;
    cell->changeMedia(info);
    return cell;
}

QGMSSBaseMediaControl *TestSplitScreenForm::control(const QString &name) const
{
    // The table is built from the current form on each call, so init() must have run. A name that
    // is not listed gives a null pointer, which the tests check before using the control.
    QGMSSSpEditImageWgt *e = m_form->editWidget();
    const QHash<QString, QGMSSBaseMediaControl *> controls{
        {"flip", e->transformPage()->flipControl()},
        {"rotate", e->transformPage()->rotateControl()},
        {"position", e->transformPage()->positionControl()},
        {"scale", e->transformPage()->scaleControl()},
        {"splitTime", e->transformPage()->splitTimeControl()},
        {"opacity", e->compositingPage()->opacityControl()},
        {"denoise", e->compositingPage()->denoiseControl()},
        {"sharpness", e->compositingPage()->sharpnessControl()},
        {"brightness", e->tonePage()->brightnessControl()},
        {"saturation", e->tonePage()->saturationControl()},
        {"contrast", e->tonePage()->contrastControl()},
        {"hue", e->tonePage()->hueControl()},
        {"red", e->colorBalancePage()->redControl()},
        {"blue", e->colorBalancePage()->blueControl()},
        {"green", e->colorBalancePage()->greenControl()},
        {"volume", e->audioPage()->volumeControl()}};
    return controls.value(name);
}

QGMSSSliderCtrl *TestSplitScreenForm::slider(const QString &name) const
{
    // Flip, position and split time are controls of other classes, for which the cast gives null.
    // The reset test relies on that to leave out its slider-only step.
    return qobject_cast<QGMSSSliderCtrl *>(control(name));
}

// Keys into the row's number box, as a user does: select, type, Return.
void TestSplitScreenForm::type(QGMSSSliderCtrl *ctrl, int value)
{
    m_form->editWidget()->scrollArea()->ensureWidgetVisible(ctrl);
    ctrl->spinBox()->setFocus();
    // A failing check in a helper returns from the helper alone: the failure is recorded, but the
    // calling test carries on with its next line.
    QTRY_VERIFY(ctrl->spinBox()->hasFocus());
    // With the old text selected, the first key replaces it. Without this the digits would be
    // added to the number already there.
    ctrl->spinBox()->selectAll();
    QTest::keyClicks(ctrl->spinBox(), QString::number(value));
    QTest::keyClick(ctrl->spinBox(), Qt::Key_Return);
}

void TestSplitScreenForm::initTestCase()
{
    // A failure anywhere in this function makes Qt Test skip the test functions, so none of them
    // has to check for missing clips.
    QVERIFY(m_dir.isValid());
    m_video = {m_dir.filePath("clip.mp4"), 320, 240, true, false};
    // The first input is the picture and the second a tone, which gives the file the sound track
    // that the audio section and the volume rows need.
    QVERIFY(samples::make(m_video.path, {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                                         "sine=frequency=440:duration=2", "-shortest", "-pix_fmt", "yuv420p"}));
    m_silent = {m_dir.filePath("silent.mp4"), 160, 90, false, false};
    QVERIFY(samples::make(m_silent.path, {"-f", "lavfi", "-i", "testsrc=s=160x90:r=25:d=1", "-pix_fmt", "yuv420p"}));
    m_picture = {m_dir.filePath("picture.png"), 200, 200, false, true};
    // A single frame is written, so the result is a still image.
    QVERIFY(samples::make(m_picture.path, {"-f", "lavfi", "-i", "testsrc=s=200x200:d=1", "-frames:v", "1"}));
    // The sizes the cells are given are the clips' own.
    for (const Clip *clip : {&m_video, &m_silent, &m_picture}) {
        // Reads the real size back from the file. The expected fractions, such as 0.75 x 1, are
        // worked out from these sizes, so a differing clip should fail here and not later in a
        // puzzling place.
        const QJsonObject v = samples::stream(samples::probe(clip->path), "video");
        QCOMPARE(v.value("width").toInt(), clip->width);
        QCOMPARE(v.value("height").toInt(), clip->height);
    }
    // QSignalSpy can record an argument only if its type is known to the meta-type system;
    // conversion() later takes the cell pointer out of the recorded signal.
    qRegisterMetaType<QGMSSSplitScreenInfo *>();
}

void TestSplitScreenForm::init()
{
    // As the editor sets it up: disabled until the first cell, header "Attributes".
    m_form = std::make_unique<QGMSSSplitScreenSetForm>();
    // Both colours and the header height of 39 are repeated as expected values in formLook(), so
    // change them together.
    m_form->setBackgroundColor(QColor(49, 49, 49));
    m_form->setContentColor(QColor(24, 24, 24));
    m_form->setHeaderShown(true, 39);
    m_form->headerLabel()->setText(QStringLiteral("Attributes"));
    m_form->setEnabled(false);
    m_form->resize(330, 2000);
    m_form->show();
    m_form->activateWindow();
    // A widget has keyboard focus only inside the active window. Without this wait, the focus
    // check in type() could time out.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestSplitScreenForm::conversion_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("drag"); // false: typed into the number box; true: the handle at value
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("shownAgain"); // after showing the cell afresh; kNoCheck: not compared
    QTest::addColumn<bool>("resetShown");

    // The colour rows fit a factor of 2.55 with the fraction cut off in both directions: 50 x 2.55
    // = 127.5 is stored as 127, and 127 / 2.55 = 49.8 is shown as 49. A value can thus lose one
    // step when the cell is shown again.
    QTest::newRow("Cyan-Red 50 -> 127 -> 49") << "red" << false << 50.0 << "red" << 127.0 << 49 << true;
    // In floating point 100 x 2.55 comes out just under 255, so cutting the fraction leaves 254.
    // Rounding would give 255 and fail this row.
    QTest::newRow("Cyan-Red 100 -> 254 -> 99") << "red" << false << 100.0 << "red" << 254.0 << 99 << true;
    QTest::newRow("Cyan-Red -100 -> -254") << "red" << false << -100.0 << "red" << -254.0 << -99 << true;
    // Dragging passes fractions on: 50.7 x 2.55 = 129.285 gives 129, whereas a whole 50 would give
    // 127.
    QTest::newRow("Cyan-Red dragged to 50.7 -> 129") << "red" << true << 50.7 << "red" << 129.0 << 50 << true;
    QTest::newRow("Yellow-Blue 20 -> 51") << "blue" << false << 20.0 << "blue" << 51.0 << 20 << true;
    // Shows that negative values are cut towards zero: -0.5 x 2.55 = -1.275 becomes -1, not -2.
    // Going back, -1 / 2.55 = -0.39 is shown as 0, yet the reset button must stay, because the
    // stored value is not 0.
    QTest::newRow("Purple-Green dragged to -0.5 -> -1") << "green" << true << -0.5 << "green" << -1.0 << 0 << true;
    // The stored 254 is one less than the 255 that shownValues() also expects to read as 100. The
    // box drops to 99 once the cell is shown again.
    QTest::newRow("Opacity 100 -> 254, reset shown") << "opacity" << false << 100.0 << "alpha" << 254.0 << 99
                                                     << true;
    QTest::newRow("Opacity 40 -> 102") << "opacity" << false << 40.0 << "alpha" << 102.0 << 40 << true;
    QTest::newRow("Hue 100 -> 180 -> 100") << "hue" << false << 100.0 << "hue" << 180.0 << 100 << true;
    // Hue fits a factor of 1.8: 33 x 1.8 = 59.4 is stored as 59, and 59 / 1.8 = 32.8 comes back as
    // 32.
    QTest::newRow("Hue 33 -> 59 -> 32") << "hue" << false << 33.0 << "hue" << 59.0 << 32 << true;
    // Saturation and contrast are shifted by 100 rather than scaled, so -100 is stored as 0 and 40
    // as 140. Being whole numbers, they come back unchanged.
    QTest::newRow("Saturation -100 -> 0") << "saturation" << false << -100.0 << "saturation" << 0.0 << -100 << true;
    QTest::newRow("Contrast 40 -> 140") << "contrast" << false << 40.0 << "contrast" << 140.0 << 40 << true;
    // The Brightness control writes offset_y. The record also has a field called brightness, and
    // the check of the other fields in conversion() demands that it stays as it was.
    QTest::newRow("Brightness 50 -> offset_y 127") << "brightness" << false << 50.0 << "offset_y" << 127.0 << 49
                                                   << true;
    // One step is 0.0019, so 99 steps make 0.1881. The fraction is cut on the way back too, and
    // the box reads 98.
    QTest::newRow("Sharpness 99 -> 0.1881 -> 98") << "sharpness" << false << 99.0 << "sharpen" << 0.1881 << 98
                                                  << true;
    QTest::newRow("Sharpness 100 -> 0.19") << "sharpness" << false << 100.0 << "sharpen" << 0.19 << kNoCheck
                                           << true;
    QTest::newRow("Sharpness 1 -> 0.0019") << "sharpness" << false << 1.0 << "sharpen" << 0.0019 << kNoCheck
                                           << true;
    // This control writes two fields, so it has two rows, one for each key. conversion() leaves
    // both bilateral fields out of its unchanged check.
    QTest::newRow("Denoise 100 -> radius 10") << "denoise" << false << 100.0 << "bilateral_radius" << 10.0 << 100
                                              << true;
    QTest::newRow("Denoise 100 -> blur 10") << "denoise" << false << 100.0 << "bilateral_blur" << 10.0 << 100
                                            << true;
    QTest::newRow("Rotate 90") << "rotate" << false << 90.0 << "angle" << 90.0 << 90 << true;
    QTest::newRow("Volume 40") << "volume" << false << 40.0 << "volume" << 40.0 << 40 << true;
}

void TestSplitScreenForm::conversion()
{
    QFETCH(QString, control);
    QFETCH(bool, drag);
    QFETCH(double, value);
    QFETCH(QString, key);
    QFETCH(double, stored);
    QFETCH(int, shownAgain);
    QFETCH(bool, resetShown);

    auto cell = makeCell(m_video);
    m_form->setSplitScreenInfo(cell.get());
    QVERIFY(m_form->isEnabled());
    QGMSSSliderCtrl *ctrl = slider(control);
    QVERIFY(ctrl);
    // The button has to start hidden, or finding it shown after the edit would prove nothing.
    // isHidden() is used because it tells whether the widget itself was hidden, whatever the state
    // of its parents.
    QVERIFY(ctrl->resetButton()->isHidden());
    const QMap<QString, double> before = snapshot(*cell);
    // The spies are created after the cell is shown, so they count what the edit causes and
    // nothing from the setup.
    QSignalSpy image(m_form.get(), &QGMSSSplitScreenSetForm::emitSettingFormChanged);
    QSignalSpy audio(m_form.get(), &QGMSSSplitScreenSetForm::emitAudioSettingFormChange);

    // The slider's signal carries its own scale, which is shifted from the control's value by
    // offset(). Emitting it directly delivers the exact fraction, which a mouse drag over whole
    // pixels could not promise. The typed path takes whole numbers.
    if (drag)
        emit ctrl->slider()->sendActiveValue(value + ctrl->offset());
    else
        type(ctrl, int(value));

    // The tolerance covers fractions such as 0.1881, which have no exact binary form. On failure
    // the value is printed with 17 digits, enough to tell any two doubles apart.
    QVERIFY2(std::abs(field(*cell, key) - stored) < 1e-9, qPrintable(QString::number(field(*cell, key), 'g', 17)));
    QCOMPARE(!ctrl->resetButton()->isHidden(), resetShown);
    // Only the control's own fields change.
    const QMap<QString, double> after = snapshot(*cell);
    for (const QString &k : allFields())
        if (k != key && !(key.startsWith("bilateral") && k.startsWith("bilateral")))
            QVERIFY2(before[k] == after[k], qPrintable(k));
    // Every change is signalled with the cell and false, on the image or the audio path.
    QSignalSpy &expected = control == QLatin1String("volume") ? audio : image;
    // Typing several digits may signal more than once, so the test asks for at least one signal
    // and looks at the last.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(expected.last().at(0).value<QGMSSSplitScreenInfo *>(), cell.get());
    QCOMPARE(expected.last().at(1).toBool(), false);
    QCOMPARE((control == QLatin1String("volume") ? image : audio).size(), 0);

    if (shownAgain != kNoCheck) {
        // Showing the same cell again makes the control read the stored number instead of keeping
        // what was typed. This is where the lost step of the colour rows appears.
        m_form->setSplitScreenInfo(cell.get());
        QCOMPARE(ctrl->spinBox()->value(), shownAgain);
        QCOMPARE(!ctrl->resetButton()->isHidden(), resetShown);
    }
}

void TestSplitScreenForm::shownValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("shown");

    QTest::newRow("alpha 255 shows 100") << "alpha" << 255.0 << "opacity" << 100;
    // Stored angles outside 0 to 360 are shown at the nearer end of the range.
    QTest::newRow("angle 400 shows 360") << "angle" << 400.0 << "rotate" << 360;
    QTest::newRow("angle -30 shows 0") << "angle" << -30.0 << "rotate" << 0;
    QTest::newRow("hue 180 shows 100") << "hue" << 180.0 << "hue" << 100;
    QTest::newRow("offset_y -255 shows -100") << "offset_y" << -255.0 << "brightness" << -100;
    QTest::newRow("saturation 0 shows -100") << "saturation" << 0.0 << "saturation" << -100;
    // A size of 5 times the frame would be 500 %, so the box stops at its upper end.
    QTest::newRow("width 5 (above 400 %) shows 400") << "width" << 5.0 << "scale" << 400;
}

// Values stored in the cell (by a project, say) as the controls show them.
void TestSplitScreenForm::shownValues()
{
    QFETCH(QString, key);
    QFETCH(double, stored);
    QFETCH(QString, control);
    QFETCH(int, shown);

    auto cell = makeCell(m_video);
    // This is a copy; nothing reaches the cell until setImageSetting() below.
    QGMSSImageSetting s = cell->imageSetting();
    if (key == "alpha") s.alpha = int(stored);
    if (key == "angle") s.angle = int(stored);
    if (key == "hue") s.hue = int(stored);
    if (key == "offset_y") s.offset_y = int(stored);
    if (key == "saturation") s.saturation = int(stored);
    // The comma keeps both assignments under the one condition. With semicolons the height would
    // be overwritten in every row.
    if (key == "width") s.width = stored, s.height = stored;
    cell->setImageSetting(s);
    m_form->setSplitScreenInfo(cell.get());
    QCOMPARE(slider(control)->spinBox()->value(), shown);
}

void TestSplitScreenForm::resetRestoresFittedSetting_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("rotate") << "rotate" << QStringList{"angle"};
    QTest::newRow("opacity") << "opacity" << QStringList{"alpha"};
    QTest::newRow("denoise") << "denoise" << QStringList{"bilateral_radius", "bilateral_blur"};
    QTest::newRow("sharpness") << "sharpness" << QStringList{"sharpen"};
    QTest::newRow("brightness") << "brightness" << QStringList{"offset_y"};
    QTest::newRow("saturation") << "saturation" << QStringList{"saturation"};
    QTest::newRow("contrast") << "contrast" << QStringList{"contrast"};
    QTest::newRow("hue") << "hue" << QStringList{"hue"};
    QTest::newRow("red") << "red" << QStringList{"red"};
    QTest::newRow("blue") << "blue" << QStringList{"blue"};
    QTest::newRow("green") << "green" << QStringList{"green"};
    // For scale, the position is absent from the keys on purpose: restoring the size also moves
    // the corner, which the test checks separately through the centre.
    QTest::newRow("scale") << "scale" << QStringList{"width", "height"};
    QTest::newRow("position") << "position" << QStringList{"pos_x", "pos_y"};
    QTest::newRow("flip") << "flip" << QStringList{"mirror", "vFlip"};
    QTest::newRow("volume") << "volume" << QStringList{"volume"};
}

// Change a control, then its reset button: the cell's fitted values of that control are back, the rest stays as it
// was, the button hides and the host hears once.
void TestSplitScreenForm::resetRestoresFittedSetting()
{
    QFETCH(QString, control);
    QFETCH(QStringList, keys);

    auto cell = makeCell(m_video);
    // The cell holds values apart from the fitted ones, so that a reset cannot pass by keeping what it finds.
    QGMSSImageSetting start = cell->imageSetting();
    // For red and position the reset must go back to the fitted values, not to those the cell had
    // when it was shown. These three offsets make the two differ.
    start.red = 30;
    start.pos_x += 0.1;
    start.pos_y -= 0.05;
    cell->setImageSetting(start);
    // snapshot() reads cells, so the fitted settings are put into a second cell to be read by the
    // same keys. The tested cell is not touched by this.
    QGMSSSplitScreenInfo fittedCell;
    fittedCell.assignCell(*cell);
    fittedCell.setImageSetting(cell->fittedImageSetting());
    fittedCell.setAudioSetting(cell->defaultAudioSetting());
    const QMap<QString, double> fitted = snapshot(fittedCell);
    m_form->setSplitScreenInfo(cell.get());

    // The fetched string hides the method of the same name, hence this->.
    QGMSSBaseMediaControl *ctrl = this->control(control);
    QVERIFY(ctrl);
    if (control == "flip") {
        // The vertical button changes mirror as well as vFlip, which is why the check on changed
        // values below can look at mirror.
        QTest::mouseClick(static_cast<QGMSSFilpCtrl *>(ctrl)->verticalButton(), Qt::LeftButton);
    } else if (control == "position") {
        auto *point = static_cast<QGMSSPointCtrl *>(ctrl);
        // Moves the picture by 40 px of the 640 px frame, that is 0.0625 of its width.
        point->xBox()->setValue(point->xBox()->value() + 40);
    } else {
        emit slider(control)->slider()->sendActiveValue(slider(control)->offset() + 37.4);
    }
    const QMap<QString, double> changed = snapshot(*cell);
    // Proves that the edit took the control away from its fitted value, so the reset has something
    // to undo. The second field of each pair is left out: the position step, for one, edits X
    // alone.
    for (const QString &k : keys)
        if (k != "pos_y" && k != "vFlip" && k != "height")
            QVERIFY2(changed[k] != fitted[k], qPrintable(k));
    QVERIFY(!ctrl->resetButton()->isHidden());

    // Created after the edit, so the single expected signal is the one sent by the reset.
    QSignalSpy image(m_form.get(), &QGMSSSplitScreenSetForm::emitSettingFormChanged);
    QSignalSpy audio(m_form.get(), &QGMSSSplitScreenSetForm::emitAudioSettingFormChange);
    m_form->editWidget()->scrollArea()->ensureWidgetVisible(ctrl);
    QTest::mouseClick(ctrl->resetButton(), Qt::LeftButton);

    QVERIFY(ctrl->resetButton()->isHidden());
    QCOMPARE((control == "volume" ? audio : image).size(), 1);
    QCOMPARE((control == "volume" ? image : audio).size(), 0);
    // The control's own fields are compared with the fitted values, the others with the state just
    // before the reset. In the rotate row, for example, red must still be 30 and not return to its
    // fitted value.
    const QMap<QString, double> after = snapshot(*cell);
    for (const QString &k : allFields()) {
        if (keys.contains(k))
            QVERIFY2(std::abs(after[k] - fitted[k]) < 1e-9, qPrintable(k));
        else if (!(control == "scale" && k.startsWith("pos")))
            QVERIFY2(after[k] == changed[k], qPrintable(k));
    }
    if (control == "scale") {
        // The restored size keeps the centre where the boxes show it.
        QVERIFY(std::abs((after["pos_x"] + after["width"] / 2) - (changed["pos_x"] + changed["width"] / 2)) < 1e-9);
        QVERIFY(std::abs((after["pos_y"] + after["height"] / 2) - (changed["pos_y"] + changed["height"] / 2))
                < 1e-9);
    }
    // The control shows the restored value, as showing the cell afresh does.
    if (QGMSSSliderCtrl *s = slider(control)) {
        // Catches a reset that corrects the cell but leaves an old or differently rounded number
        // in the box.
        const int shownNow = s->spinBox()->value();
        m_form->setSplitScreenInfo(cell.get());
        QCOMPARE(s->spinBox()->value(), shownNow);
    }
}

void TestSplitScreenForm::flipButtons()
{
    auto cell = makeCell(m_video);
    m_form->setSplitScreenInfo(cell.get());
    QGMSSFilpCtrl *flip = m_form->editWidget()->transformPage()->flipControl();
    QCOMPARE(flip->horizontalButton()->toolTip(), QStringLiteral("Flip Horizontal"));
    QCOMPARE(flip->verticalButton()->toolTip(), QStringLiteral("Flip Vertical"));

    QTest::mouseClick(flip->horizontalButton(), Qt::LeftButton);
    QCOMPARE(field(*cell, "mirror"), 1.0);
    QCOMPARE(field(*cell, "vFlip"), 0.0);
    QVERIFY(!flip->resetButton()->isHidden());
    QTest::mouseClick(flip->verticalButton(), Qt::LeftButton);
    // The vertical click also takes mirror from 1 back to 0, so the two buttons do not map one to
    // one onto the two fields. Keep this coupling in mind when changing either handler.
    QCOMPARE(field(*cell, "mirror"), 0.0);
    QCOMPARE(field(*cell, "vFlip"), 1.0);
    QVERIFY(!flip->resetButton()->isHidden());
    QTest::mouseClick(flip->horizontalButton(), Qt::LeftButton);
    QTest::mouseClick(flip->verticalButton(), Qt::LeftButton);
    // Back at mirror 0 and no vertical flip: nothing to reset.
    QCOMPARE(field(*cell, "mirror"), 0.0);
    QCOMPARE(field(*cell, "vFlip"), 0.0);
    QVERIFY(flip->resetButton()->isHidden());
}

void TestSplitScreenForm::scaleKeepsCentre_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("factor"); // new size / old size, from the shown percentage S
    // The fitted 320 x 240 clip covers its 320 x 360 px cell of the 640 x 360 frame: 0.75 x 1 of the frame, shown
    // as S = 100 (its larger side).
    QTest::newRow("scale 200 doubles") << 200.0 << 2.0;
    QTest::newRow("scale 50 halves") << 50.0 << 0.5;
    // A size of 0 could not be scaled up again, so 0 counts as 1 %: 0.75 becomes 0.0075.
    QTest::newRow("scale 0 acts as 1") << 0.0 << 1.0 / 100.0;
    // The fraction must survive: 0.75 x 1.255 = 0.94125, where a whole 125 would give 0.9375.
    QTest::newRow("scale dragged to 125.5") << 125.5 << 1.255;
}

void TestSplitScreenForm::scaleKeepsCentre()
{
    QFETCH(double, value);
    QFETCH(double, factor);
    auto cell = makeCell(m_video);
    m_form->setSplitScreenInfo(cell.get());
    QGMSSSliderCtrl *scale = slider("scale");
    const QGMSSImageSetting before = cell->imageSetting();
    // Pins the starting point on which the factors rest. If the fitting rule changes, the test
    // stops here and not at the results.
    QCOMPARE(before.width, 0.75);
    QCOMPARE(before.height, 1.0);
    QCOMPARE(scale->spinBox()->value(), 100);

    emit scale->slider()->sendActiveValue(value);

    const QGMSSImageSetting after = cell->imageSetting();
    QVERIFY(std::abs(after.width - before.width * factor) < 1e-9);
    QVERIFY(std::abs(after.height - before.height * factor) < 1e-9);
    // The corner has to move by half of the growth. Doubling 0.75 to 1.5 shifts pos_x from -0.125
    // to -0.5, and the centre stays at 0.25.
    QVERIFY(std::abs((after.pos_x + after.width / 2) - (before.pos_x + before.width / 2)) < 1e-9);
    QVERIFY(std::abs((after.pos_y + after.height / 2) - (before.pos_y + before.height / 2)) < 1e-9);
    QCOMPARE(!scale->resetButton()->isHidden(), factor != 1.0);
}

void TestSplitScreenForm::position_data()
{
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("shownX");
    QTest::addColumn<double>("shownY");
    QTest::addColumn<double>("posX");
    QTest::addColumn<double>("posY");
    // The fitted picture: left -0.125, top 0, 0.75 x 1 of the frame; its centre is 160 px left of the middle.
    QTest::newRow("640 x 360, X to -100") << QSize(640, 360) << -100.0 << 0.0 << -160.0 << 0.0 << -0.03125 << 0.0;
    // 36 of 360 px is 0.1 of the height. X is set to the value it already shows, so pos_x must
    // stay at -0.125.
    QTest::newRow("640 x 360, Y to 36") << QSize(640, 360) << -160.0 << 36.0 << -160.0 << 0.0 << -0.125 << 0.1;
    // With one side at 0, pixels cannot be turned into a fraction of the frame. Both axes are then
    // expected at 0, also the one whose side is not 0.
    QTest::newRow("zero width: 0, 0 and stores 0, 0") << QSize(0, 360) << 50.0 << 20.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("zero height: 0, 0 and stores 0, 0") << QSize(640, 0) << -7.0 << 3.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestSplitScreenForm::position()
{
    QFETCH(QSize, resolution);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, shownX);
    QFETCH(double, shownY);
    QFETCH(double, posX);
    QFETCH(double, posY);

    // The clip is fitted at a normal frame size first; the size under test, possibly 0, is set
    // afterwards.
    auto cell = makeCell(m_video, QSize(640, 360));
    cell->setResolution(resolution);
    m_form->setSplitScreenInfo(cell.get());
    QGMSSPointCtrl *point = m_form->editWidget()->transformPage()->positionControl();
    QCOMPARE(point->xBox()->value(), shownX);
    QCOMPARE(point->yBox()->value(), shownY);

    point->xBox()->setValue(x);
    point->yBox()->setValue(y);
    // The limit is absolute because several expected values are 0, where Qt's relative comparison
    // of doubles would accept nothing but an exact 0.
    QVERIFY2(std::abs(field(*cell, "pos_x") - posX) < 1e-9, qPrintable(QString::number(field(*cell, "pos_x"))));
    QVERIFY2(std::abs(field(*cell, "pos_y") - posY) < 1e-9, qPrintable(QString::number(field(*cell, "pos_y"))));
}

void TestSplitScreenForm::splitTimeWritesBothTimes()
{
    auto cell = makeCell(m_video);
    m_form->setSplitScreenInfo(cell.get());
    QGMSSDateTimeEditCtrl *ctrl = m_form->editWidget()->transformPage()->splitTimeControl();
    QVERIFY(!ctrl->isHidden());
    // One list collects both signals, since two separate spies could not tell which of them came
    // first.
    QStringList order;
    connect(m_form.get(), &QGMSSSplitScreenSetForm::emitSettingFormChanged, this, [&] { order << "image"; });
    connect(m_form.get(), &QGMSSSplitScreenSetForm::emitAudioSettingFormChange, this, [&] { order << "audio"; });

    ctrl->timeEdit()->setTime(QTime(0, 1, 2, 345));
    // 1 min 2.345 s is 62.345 s, or 62345000 microseconds, and the one edit must put it into both
    // settings.
    QCOMPARE(field(*cell, "splitTime"), 62345000.0);
    QCOMPARE(field(*cell, "split_time"), 62345000.0);
    QCOMPARE(order, QStringList({"image", "audio"}));
    QVERIFY(!ctrl->resetButton()->isHidden());

    // Shown again from the cell, with the milliseconds of a time that is not whole.
    QGMSSImageSetting s = cell->imageSetting();
    // The last 4999 microseconds are shown as 4 ms: the rest is cut off, as rounding would give 5.
    // Only the image setting is changed, which shows that the box reads splitTime.
    s.splitTime = 3723004999; // 1 h 2 min 3.004999 s
    cell->setImageSetting(s);
    order.clear();
    m_form->setSplitScreenInfo(cell.get());
    QCOMPARE(ctrl->timeEdit()->time(), QTime(1, 2, 3, 4));
    QVERIFY(order.isEmpty());
    // Showing the cell must not bring the two times into line, so the audio setting keeps the
    // value of the earlier edit.
    QCOMPARE(field(*cell, "split_time"), 62345000.0);

    // Reset: both back to the defaults, audio written first, image signalled first.
    m_form->editWidget()->scrollArea()->ensureWidgetVisible(ctrl);
    QTest::mouseClick(ctrl->resetButton(), Qt::LeftButton);
    QCOMPARE(field(*cell, "splitTime"), 0.0);
    QCOMPARE(field(*cell, "split_time"), 0.0);
    QCOMPARE(order, QStringList({"image", "audio"}));
    QVERIFY(ctrl->resetButton()->isHidden());
    QCOMPARE(ctrl->timeEdit()->time(), QTime(0, 0));
}

void TestSplitScreenForm::sectionsFollowTheResource_data()
{
    QTest::addColumn<int>("clip"); // 0 video with sound, 1 video without, 2 picture, 3 no media
    QTest::addColumn<bool>("splitTime");
    QTest::addColumn<bool>("audio");
    QTest::newRow("video with sound") << 0 << true << true;
    QTest::newRow("video without sound") << 1 << true << false;
    QTest::newRow("picture") << 2 << false << false;
    QTest::newRow("no media") << 3 << false << false;
}

void TestSplitScreenForm::sectionsFollowTheResource()
{
    QFETCH(int, clip);
    QFETCH(bool, splitTime);
    QFETCH(bool, audio);
    const Clip clips[] = {m_video, m_silent, m_picture};
    std::unique_ptr<QGMSSSplitScreenInfo> cell;
    // Index 3 has no sample file. Its cell starts with the full video and is then emptied, so it
    // covers the case of media being removed.
    if (clip < 3) {
        cell = makeCell(clips[clip]);
    } else {
        cell = makeCell(m_video);
        cell->clearMedia();
    }
    // Shown after a cell that had everything, so that hiding is tested as well as showing.
    auto full = makeCell(m_video);
    m_form->setSplitScreenInfo(full.get());
    m_form->setSplitScreenInfo(cell.get());

    QGMSSSpEditImageWgt *e = m_form->editWidget();
    QCOMPARE(!e->transformPage()->splitTimeControl()->isHidden(), splitTime);
    QCOMPARE(!e->audioPage()->isHidden(), audio);
    // The Transform section's height follows its visible rows.
    int rows = 0;
    // Hidden rows count as 0. The section must shrink by the height of the split time row when
    // that row goes away, with 45 px left for everything but the rows.
    for (QWidget *w : e->transformPage()->controls())
        rows += w->isHidden() ? 0 : w->height();
    QCOMPARE(e->transformPage()->height(), 40 + rows + 5);
}

// Selecting another cell only shows it: no field of either cell changes and the host hears nothing, also when a
// number box still has the focus of an earlier edit and the shown values round the stored ones.
void TestSplitScreenForm::showingACellWritesNothing()
{
    auto a = makeCell(m_video);
    auto b = makeCell(m_silent);
    QGMSSImageSetting s = b->imageSetting();
    s.red = 127;     // shown as 49, which would store 124
    s.hue = 59;      // shown as 32, which would store 57
    s.alpha = 200;
    s.sharpen = 0.1881;
    s.splitTime = 1500000;
    s.angle = 33;
    b->setImageSetting(s);
    QGMSSAudioSetting audio = b->audioSetting();
    // Differs from splitTime on purpose: if showing the cell copied one time over the other, the
    // snapshot would reveal it.
    audio.split_time = 999000;
    b->setAudioSetting(audio);

    m_form->setSplitScreenInfo(a.get());
    type(slider("red"), 10);
    type(slider("hue"), 10);
    // An edit that is still open is the risky case: changing cells while the box has focus could
    // commit its text into the newly shown cell.
    QVERIFY(slider("hue")->spinBox()->hasFocus());
    // Taken after the typing, so the edits of red and hue belong to the state that must be kept.
    const QMap<QString, double> beforeA = snapshot(*a);
    const QMap<QString, double> beforeB = snapshot(*b);
    QSignalSpy image(m_form.get(), &QGMSSSplitScreenSetForm::emitSettingFormChanged);
    QSignalSpy sound(m_form.get(), &QGMSSSplitScreenSetForm::emitAudioSettingFormChange);

    // Each cell is shown after the other and b comes last, so the readings below can be compared
    // with its values.
    m_form->setSplitScreenInfo(b.get());
    m_form->setSplitScreenInfo(a.get());
    m_form->setSplitScreenInfo(b.get());

    QCOMPARE(image.size(), 0);
    QCOMPARE(sound.size(), 0);
    QCOMPARE(snapshot(*a), beforeA);
    QCOMPARE(snapshot(*b), beforeB);
    QCOMPARE(slider("red")->spinBox()->value(), 49);
    QCOMPARE(slider("hue")->spinBox()->value(), 32);
    QCOMPARE(m_form->editWidget()->transformPage()->splitTimeControl()->timeEdit()->time(), QTime(0, 0, 1, 500));

    // A null cell keeps the one shown.
    m_form->setSplitScreenInfo(nullptr);
    // The form and its page each return the cell they work on, and both must still name b.
    // Otherwise their edits would go to different places.
    QCOMPARE(m_form->cell(), b.get());
    QCOMPARE(m_form->editWidget()->transformPage()->cell(), b.get());
    QCOMPARE(slider("red")->spinBox()->value(), 49);
}

// The host's colours as the form paints them: the header line and the section lines in the content colour, the
// scrolling column and the section titles on the form's background.
void TestSplitScreenForm::formLook()
{
    auto cell = makeCell(m_video);
    m_form->setSplitScreenInfo(cell.get());
    m_form->resize(330, 700);
    // Lets the layout and pending paint events run after the resize; the geometry read below would
    // otherwise be that of the earlier size.
    QTest::qWait(50);
    // The pixel checks use widget coordinates as image coordinates, which agree at a device pixel
    // ratio of 1.
    const QImage shot = m_form->grab().toImage();
    const QColor content(24, 24, 24), background(49, 49, 49);
    QCOMPARE(shot.pixelColor(100, 40), content); // header height 39, line at 40
    QGMSSSpEditImageWgt *edit = m_form->editWidget();
    QCOMPARE(edit->geometry().top(), 41);
    QCOMPARE(edit->backgroundColor(), background);

    QGMSSSpImageTransformWgt *page = edit->transformPage();
    QCOMPARE(page->fillColor(), background);
    QCOMPARE(page->lineColor(), content);
    const QRect title = page->titleLabel()->geometry();
    QCOMPARE(title.x(), 25);
    // A point 40 px to the right of the title, at its middle height, lies on the section line.
    // mapTo() converts it from page to form coordinates, those of the image.
    const QPoint onLine = page->mapTo(m_form.get(), QPoint(title.right() + 40, title.center().y()));
    QCOMPARE(shot.pixelColor(onLine), content);
    // Takes a point near the label's upper right corner, to meet its fill rather than a letter.
    const QPoint inTitle = page->mapTo(m_form.get(), QPoint(title.right() - 1, title.top()));
    QCOMPARE(shot.pixelColor(inTitle), background);
    // Rows start 5 px under the title, 10 px in from the sides.
    QWidget *first = page->controls().first();
    // QRect::bottom() is the last row inside the rectangle, so the + 1 leads to the first row
    // below the title and the 5 is the real gap.
    QCOMPARE(first->geometry().topLeft(), QPoint(10, title.bottom() + 1 + 5));
    QCOMPARE(first->width(), page->width() - 20);
    // Below the last section the scrolling column shows the background.
    QWidget *last = edit->pages().last()->isHidden() ? edit->pages().at(3) : edit->pages().last();
    const QPoint below = last->mapTo(m_form.get(), QPoint(5, last->height() + 4));
    // The column may be longer than the 700 px window. The point is then outside the image and has
    // no colour to compare.
    if (below.y() < shot.height())
        QCOMPARE(shot.pixelColor(below), background);
}

// Supplies main() with the application object that widgets need. Because the Q_OBJECT class is
// defined in a .cpp, its moc output has to be included after it.
QTEST_MAIN(TestSplitScreenForm)
#include "tst_splitscreen_form.moc"
