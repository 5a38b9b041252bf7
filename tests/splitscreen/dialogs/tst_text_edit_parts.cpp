// The advanced text editor's small parts: the play control's time labels, the mini timeline's track icons, and
// the names under which "Save As Custom" may create a template folder.
#include "editor/common/EditorSkins.h"
#include "splitscreen/dialogs/QCombinerPlayControlWgt.h"
#include "splitscreen/dialogs/QCustomTemplateName.h"
#include "splitscreen/dialogs/QMainCombinerWgt.h"
#include "timeline/view/QTLMenuManager.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "splitscreen/dialogs/QTrackHeaderControl.h"
#include "tests/engine/TimelineFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMenuStyle.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs every private slot as a test, except that initTestCase runs once before the others
// and a slot ending in _data supplies the rows for the slot it is named after. A failed QVERIFY or
// QCOMPARE returns from the current slot only.
class TestTextEditParts : public QObject
{
    Q_OBJECT
private slots:
    // trackIcons copies pictures into this folder, and QFile::copy does not create missing
    // directories, so it has to exist beforehand.
    void initTestCase() { QDir().mkpath(appFilePath(QStringLiteral("/image/Timeline"))); }
    void timeLabels_data();
    void timeLabels();
    void controlBarKeepsOnlyTransport();
    void trackIcons();
    void miniTimelineLook();
    void names_data();
    void names();
    void freeNames();
    void folderStaysInsideTheBase();
};

// Positions and totals are in microseconds and the labels show milliseconds: 5500000 becomes
// 00:00:05.500.
void TestTextEditParts::timeLabels_data()
{
    // The column types have to match the QFETCH types exactly, which is why the values carry the
    // ull suffix.
    QTest::addColumn<qulonglong>("position");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("totalText");
    QTest::newRow("5.5 s") << 5500000ull << 10000000ull << "00:00:05.500" << "00:00:10.000";
    // With a total of 0 the position is held at 0 as well, so both labels read zero.
    QTest::newRow("total 0") << 5500000ull << 0ull << "00:00:00.000" << "00:00:00.000";
    // A position beyond the total is shown as the total: 12 s of 10 s reads 10 s.
    QTest::newRow("past the end") << 12000000ull << 10000000ull << "00:00:10.000" << "00:00:10.000";
    // 3723004000 is 3600 s + 120 s + 3 s + 4 ms, so every field of the label gets a different
    // non-zero value.
    QTest::newRow("hours and minutes") << 3723004000ull << 7200000000ull << "01:02:03.004" << "02:00:00.000";
    // Fractions of a millisecond are cut off, not rounded: 999 gives .000 and 1999 gives .001.
    QTest::newRow("below a millisecond") << 999ull << 1999ull << "00:00:00.000" << "00:00:00.001";
}

void TestTextEditParts::timeLabels()
{
    QFETCH(qulonglong, position);
    QFETCH(qulonglong, total);
    QFETCH(QString, current);
    QFETCH(QString, totalText);
    QCombinerPlayControlWgt control;
    control.resize(600, 80);
    control.setPlayLabelTime(position, total);
    QCOMPARE(control.currentTimeLabel()->text(), current);
    QCOMPARE(control.totalTimeLabel()->text(), totalText);
}

void TestTextEditParts::controlBarKeepsOnlyTransport()
{
    QCombinerPlayControlWgt control;
    control.resize(600, 80);
    control.show();
    // isVisible() is false for any child of an unshown window, so without this wait the checks for
    // hidden buttons would pass whatever the control does.
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget *hidden : {static_cast<QWidget *>(control.separateButton()),
                            static_cast<QWidget *>(control.attachButton()),
                            static_cast<QWidget *>(control.fullScreenButton()),
                            static_cast<QWidget *>(control.volumeButton()),
                            static_cast<QWidget *>(control.snapshotButton())})
        QVERIFY(!hidden->isVisible());
    QVERIFY(control.playButton()->isVisible() && control.stopButton()->isVisible());
    // Transport in the upper half, 16 px apart; labels and slider in the lower half, the total at the right.
    QVERIFY(control.playButton()->geometry().bottom() < 40 + 10);
    // QRect::right() is x + width - 1, the last column inside the button, so one more is
    // subtracted to get the true gap.
    QCOMPARE(control.playButton()->x() - control.backwardButton()->geometry().right() - 1, 16);
    QCOMPARE(control.currentTimeLabel()->x(), 20);
    // The last column of a 600 px wide control is 599; a 20 px margin puts the label's right edge
    // at 579.
    QCOMPARE(control.totalTimeLabel()->geometry().right(), 600 - 20 - 1);
    QVERIFY(control.currentTimeLabel()->y() >= 40);
    QVERIFY(control.progressSlider()->x() > control.currentTimeLabel()->geometry().right());
    QVERIFY(control.progressSlider()->geometry().right() < control.totalTimeLabel()->x());
}

void TestTextEditParts::trackIcons()
{
    TimelineFixture fx(320, 180);
    auto *control = new QTrackHeaderControl;
    QBaseMediaInfo info;
    struct Row { int type; const char *icon; };
    // A null icon marks a media type that has no picture: both the path and the image must then
    // come back empty.
    for (const Row &row : {Row{TLMediaVideo, "ico_video.png"}, Row{TLMediaText, "ico_text.png"},
                           Row{TLMediaPhoto, "ico_picture.png"}, Row{TLMediaAudio, nullptr},
                           Row{TLMediaCombined, nullptr}}) {
        // Each row gets its own track, so the clip added next is the only one that can decide its
        // picture.
        QTrackItemChunk *track = fx.addTrack();
        fx.tracks->addBlockChunk(track, TimelineFixture::makeClip(info, row.type, 0, 1000000, 0, 1000000));
        const QString path = QTrackHeaderControl::iconPath(row.type);
        if (!row.icon) {
            QVERIFY(path.isEmpty());
            QVERIFY(control->trackImage(track).isNull());
            continue;
        }
        QCOMPARE(path, appFilePath(QStringLiteral("/image/Timeline/") + row.icon));
        // The header shows the generated skin picture.
        const QString installed = QStringLiteral(CB_INSTALL_DIR "/image/Timeline/") + row.icon;
        // QFile::copy refuses to overwrite, so a picture left by an earlier run makes it return
        // false; the exists() check accepts that case.
        QVERIFY2(QFile::copy(installed, path) || QFile::exists(path), qPrintable(installed));
        const QImage shown = control->trackImage(track);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, QImage(installed));
    }
    // A track without clips has no media type to choose a picture by.
    QVERIFY(control->trackImage(fx.addTrack()).isNull());
    QVERIFY(control->trackImage(nullptr).isNull());
    control->release();
}

void TestTextEditParts::miniTimelineLook()
{
    QMainCombinerWgt editor;
    QGMTimeLineWgt *mini = editor.timeline();
    // Its context menus wear the program's menu look.
    QGMMenu plain, styled;
    initMenuStyle(&styled);
    // If the default and the styled colour were equal, the comparisons in the loop below would
    // prove nothing.
    QVERIFY(plain.menuStyle()->itemBackgroundColor() != styled.menuStyle()->itemBackgroundColor());
    const QList<QGMMenu *> menus = mini->menuManager()->shortcutMenus();
    // An empty list would skip the loop and let the menu check pass unnoticed.
    QVERIFY(!menus.isEmpty());
    for (QGMMenu *menu : menus) {
        QVERIFY(menu);
        QCOMPARE(menu->menuStyle()->itemBackgroundColor(), styled.menuStyle()->itemBackgroundColor());
        QCOMPARE(menu->menuStyle()->frameColor(), styled.menuStyle()->frameColor());
    }
    // Compact rows and a narrow header with the track icons.
    QCOMPARE(mini->headerWidth(), 60);
    QTrackHeaderView *header = mini->trackHeaderView();
    QCOMPARE(header->minSectionSize(), 30);
    QCOMPARE(header->maxSectionSize(), 50);
    QCOMPARE(header->defaultSectionSize(), 35);
    QVERIFY(!header->isNameEditable());
    QVERIFY(dynamic_cast<QTrackHeaderControl *>(header->headerControl()));
    QCOMPARE(editor.zoomSlider()->minimum(), 0.0);
    QCOMPARE(editor.zoomSlider()->maximum(), 800.0);
    // The editor is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the slider itself was hidden.
    QVERIFY(editor.zoomSlider()->isHidden());

    // The main timeline's look goes over; nothing happens without both timelines.
    QGMTimeLineWgt main;
    // The values set on the main timeline are unusual ones, so finding them in the mini timeline
    // later shows that they were copied.
    main.trackView()->setBackgroundColor(QColor(12, 34, 56));
    main.timeTickView()->setTickSpacing(123);
    main.timeTickView()->setReferenceDuration(7000000);
    QFont font = main.timeTickView()->font();
    font.setPixelSize(17);
    main.timeTickView()->setFont(font);
    main.trackHeaderView()->setRowColors(QColor(1, 2, 3), QColor(4, 5, 6));
    // The target comes first, the source second. Either one being null must leave the mini
    // timeline as it was.
    QMainCombinerWgt::copyTimelineLook(mini, nullptr);
    QMainCombinerWgt::copyTimelineLook(nullptr, &main);
    QVERIFY(mini->trackView()->backgroundColor() != QColor(12, 34, 56));
    QMainCombinerWgt::copyTimelineLook(mini, &main);
    QCOMPARE(mini->trackView()->backgroundColor(), QColor(12, 34, 56));
    QCOMPARE(mini->timeTickView()->tickSpacing(), 123);
    // QCOMPARE needs both sides to have the same type, hence the qint64.
    QCOMPARE(mini->timeTickView()->referenceDuration(), qint64(7000000));
    QCOMPARE(mini->timeTickView()->font().pixelSize(), 17);
    QColor even, odd;
    header->rowColors(even, odd);
    QCOMPARE(even, QColor(1, 2, 3));
    QCOMPARE(odd, QColor(4, 5, 6));
    // No rubber band colours were set on the main timeline above, so these two are fixed
    // expectations, not copies of test values.
    QCOMPARE(mini->trackView()->rubberBandFill(), QColor(240, 240, 240));
    QCOMPARE(mini->trackView()->rubberBandOutline(), QColor(102, 102, 102, 50));
}

void TestTextEditParts::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "My Preset" << true;
    QTest::newRow("unicode") << QString::fromUtf8("Grüße 2") << true;
    QTest::newRow("inner dot") << "v1.2" << true;
    QTest::newRow("parent") << "../x" << false;
    // Two dots in a row are refused even without a separator, while the single inner dot of "v1.2"
    // passes.
    QTest::newRow("two dots inside") << "a..b" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("newline") << "a\nb" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "   " << false;
}

void TestTextEditParts::names()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(customtemplate::isAcceptableName(name), accepted);
    QTemporaryDir base;
    // folderInside reports a refused name by an empty string, so it has to agree with
    // isAcceptableName on every row.
    QCOMPARE(!customtemplate::folderInside(base.path(), name).isEmpty(), accepted);
}

void TestTextEditParts::freeNames()
{
    QTemporaryDir base;
    QCOMPARE(customtemplate::freeName(base.path(), "My Preset"), QStringLiteral("My Preset"));
    // mkdir fails on an existing folder, so its success also shows that freeName only proposes a
    // name and creates nothing.
    QVERIFY(QDir(base.path()).mkdir("My Preset"));
    QCOMPARE(customtemplate::freeName(base.path(), "My Preset"), QStringLiteral("My Preset1"));
    QVERIFY(QDir(base.path()).mkdir("My Preset1"));
    // The number is counted up on the requested name, not appended to the last taken one: "My
    // Preset2", not "My Preset11".
    QCOMPARE(customtemplate::freeName(base.path(), "My Preset"), QStringLiteral("My Preset2"));
    // A file and a link whose target is gone take the name too.
    QFile file(base.path() + "/My Preset2");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // QFile::exists follows links and is false for this one, so a plain existence test would offer
    // the occupied name "My Preset3".
    QVERIFY(QFile::link(base.path() + "/nowhere", base.path() + "/My Preset3"));
    QCOMPARE(customtemplate::freeName(base.path(), "My Preset"), QStringLiteral("My Preset4"));
}

void TestTextEditParts::folderStaysInsideTheBase()
{
    QTemporaryDir root;
    const QString real = root.path() + "/real";
    QVERIFY(QDir().mkpath(real));
    // The base reached through a link: the folder is named by the resolved base.
    QVERIFY(QFile::link(real, root.path() + "/linked"));
    const QString folder = customtemplate::folderInside(root.path() + "/linked", "Intro");
    // The temporary path may itself run through a link, so the expected base is resolved too.
    // "Intro" does not exist yet and is appended afterwards.
    QCOMPARE(folder, QFileInfo(real).canonicalFilePath() + "/Intro");
    QVERIFY(customtemplate::folderInside(root.path() + "/missing", "Intro").isEmpty());

    // A folder that is a link out of the base does not count as inside.
    QVERIFY(QDir().mkpath(root.path() + "/elsewhere"));
    QVERIFY(QFile::link(root.path() + "/elsewhere", real + "/Escape"));
    // As text the path begins with the base; only resolving the link shows that it leads to
    // "elsewhere".
    QVERIFY(!customtemplate::liesInside(real, real + "/Escape"));
    QVERIFY(QDir(real).mkdir("Inside"));
    QVERIFY(customtemplate::liesInside(real, real + "/Inside"));
    // The base does not count as lying inside itself.
    QVERIFY(!customtemplate::liesInside(real, real));
}

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, which the next line
// does.
QTEST_MAIN(TestTextEditParts)
#include "tst_text_edit_parts.moc"
