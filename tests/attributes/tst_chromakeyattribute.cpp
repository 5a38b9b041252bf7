// The chroma key module on a real X display: its rows, the analytics events of its check boxes as they reach a
// local collector, keying a green-screen clip over a red layer in the preview composition, and picking the key
// colour from the preview on screen with the colour picker.

#include "attributes/QAttributeChromaKey.h"
#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QChromaKeyInfoUndoCommans.h"
#include "attributes/QMediaDataChanger.h"
#include "online/DeviceIdentity.h"
#include "online/QGMGAManager.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "tests/attributes/PictureFrame.h"
#include "tests/editor/XSession.h"
#include "tests/online/OnlineTestEnv.h"
#include "tests/online/OnlineTestServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMColorPickerTool.h"

#include "tests/support/TestCompositor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

class TestChromaKeyAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void freshRecordAndEnabledRows();
    void enableBoxRecordsAndReportsOnce();
    void greenScreenOverRed();
    void pickFromThePreview();

private:
    Frame frame() const;
    void select();
    // Keys-out of the clip's centre, its off-green band and its edge band, as the share of red over the lower layer.
    int redAt(int x, int y) const { return frame().at(x, y).r; }

    QTemporaryDir m_dir;
    QString m_screen, m_lower;
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QAttributeChromaKey *m_module = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
    QLabel *m_preview = nullptr; // the preview on screen, refreshed as the work area refreshes it
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
};

void TestChromaKeyAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    // Pure green (canvas x 40..59 of the clip's 40..119), an off-green band (60..79), a blue block (80..119).
    m_screen = m_dir.filePath(QStringLiteral("screen.png"));
    QVERIFY(samples::make(m_screen, {"-f", "lavfi", "-i",
                                     "nullsrc=s=80x60,geq=r='if(lt(X,40),if(lt(X,20),0,60),0)':"
                                     "g='if(lt(X,40),if(lt(X,20),255,200),0)':b='if(lt(X,40),if(lt(X,20),0,60),255)'",
                                     "-pix_fmt", "rgb24", "-frames:v", "1"}));
    m_lower = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(samples::make(m_lower, {"-f", "lavfi", "-i", "color=c=red:s=160x120", "-frames:v", "1"}));

    // Analytics go to a collector on 127.0.0.1 only.
    m_env = new OnlineTestEnv;
    setOnlineIdentity(QStringLiteral("Quorvel"), QStringLiteral("Quorvel Cutbench"), QStringLiteral("97000"));
    m_server = new OnlineTestServer;
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    m_env->set({{QStringLiteral("endpoints/collector"), m_server->baseUrl()},
                {QStringLiteral("network/caFile"), m_server->caFile()}});
    QGMGAManager::instance()->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Cutbench"), QString(),
                                   QStringLiteral("UA-1-1"));
    QGMGAManager::instance()->loadConfig(QStringLiteral(CB_SOURCE_DIR "/resources/GAConfigure.dat"));
}

void TestChromaKeyAttribute::cleanupTestCase()
{
    QGMGAManager::release();
    delete m_server;
    delete m_env;
}

void TestChromaKeyAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
}

void TestChromaKeyAttribute::cleanup()
{
    m_editor.reset();
    delete m_preview;
    m_preview = nullptr;
    m_fx.reset();
    m_clip = nullptr;
    m_module = nullptr;
}

Frame TestChromaKeyAttribute::frame() const
{
    Frame f;
    f.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
    return f;
}

void TestChromaKeyAttribute::select()
{
    m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, m_lower, false, 1.0, 1.0, 160, 120);
    m_clip = m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, m_screen, false, 0.5, 0.5, 80, 60);
    m_editor = std::make_unique<QAttributeEditor>();
    m_preview = new QLabel;
    m_preview->setWindowTitle(QStringLiteral("preview"));
    m_preview->setFixedSize(AttributePanelFixture::kCanvasW * 2, AttributePanelFixture::kCanvasH * 2);
    m_preview->setScaledContents(true);
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    auto refresh = [this, manager](QMediaBlockChunk *clip) {
        manager->refreshBlockData(clip);
        m_preview->setPixmap(QPixmap::fromImage(frame().image()));
    };
    connect(editor, &QAttributeEditor::emitSettingChangedRefresh, manager,
            [refresh, editor] { refresh(editor->dataChanger()->editBlock()); });
    connect(editor, &QAttributeEditor::emitUiSynchrRefreshData, manager, refresh);
    m_editor->move(400, 50);
    m_editor->resize(320, 900);
    m_editor->show();
    m_preview->move(20, 50);
    m_preview->setPixmap(QPixmap::fromImage(frame().image()));
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_preview));
    // Typing goes to the panel's window.
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(m_clip);
    auto *panel = qobject_cast<QImageWaterSetWgt *>(m_editor->page(QAB::ImageAttribute));
    QVERIFY(panel);
    m_module = panel->chromaKeyModule();
    QVERIFY(m_module->isVisible());
}

void TestChromaKeyAttribute::freshRecordAndEnabledRows()
{
    select();
    // The record's own defaults, in both copies: no reset buttons.
    QCOMPARE(m_module->toleranceControl()->value(), 10);
    QCOMPARE(m_module->edgeControl()->value(), 20);
    QCOMPARE(m_module->colorControl()->color(), int(0xff00ff00u));
    for (QBaseMediaControl *row : m_module->rows().value(0) + m_module->rows().value(1) + m_module->rows().value(2) +
                                      m_module->rows().value(3) + m_module->rows().value(4)) {
        QVERIFY(!row->resetButton()->isVisible());
        QVERIFY2(!row->isEnabled(), qPrintable(row->labelText())); // the key is off
    }
    QCOMPARE(m_module->rows().size(), 5);

    // The enable box sits in the title band, 20 pixels in from the right.
    QGMCheckBox *enable = m_module->enableBox();
    QCOMPARE(enable->size(), QSize(15, 15));
    QCOMPARE(enable->geometry().right() + 1, m_module->width() - 20);
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(7, 7));
    QVERIFY(m_fx->video(m_clip).key_enable);
    for (QBaseMediaControl *row : {static_cast<QBaseMediaControl *>(m_module->colorControl()),
                                   static_cast<QBaseMediaControl *>(m_module->autoControl()),
                                   static_cast<QBaseMediaControl *>(m_module->toleranceControl()),
                                   static_cast<QBaseMediaControl *>(m_module->edgeControl()),
                                   static_cast<QBaseMediaControl *>(m_module->alphaChannelControl())})
        QVERIFY2(row->isEnabled(), qPrintable(row->labelText()));

    // Automatic: the engine chooses the colour, so the Color row is off.
    QTest::mouseClick(m_module->autoControl()->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_fx->video(m_clip).key_auto);
    QDir().mkpath(QStringLiteral(CB_BINARY_DIR "/test-output"));
    m_module->grab().save(QStringLiteral(CB_BINARY_DIR "/test-output/chromakey_module.png"));
    QVERIFY(!m_module->colorControl()->isEnabled());
    QVERIFY(m_module->toleranceControl()->isEnabled());
    QVERIFY(m_module->autoControl()->resetButton()->isVisible());
    QCOMPARE(m_fx->stack.text(m_fx->stack.count() - 1), QStringLiteral("Undo Commans:ChromaKey Auto"));

    // Resetting Tolerance records the whole default set.
    QVERIFY(typeInto(m_module->toleranceControl()->spinBox(), QStringLiteral("40"), m_editor.get()));
    QCOMPARE(m_fx->video(m_clip).key_threshold, 40);
    QTest::mouseClick(m_module->toleranceControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->video(m_clip).key_threshold, 10);
    auto *reset = dynamic_cast<const QChromaKeyInfoUndoCommans *>(m_fx->stack.command(m_fx->stack.count() - 1));
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("Undo Commans:ChromaKey reset Threshold"));
    QCOMPARE(reset->newValues(), m_module->chromaController()->defaultData());
    QCOMPARE(reset->oldValues().threshold, 40);
}

void TestChromaKeyAttribute::enableBoxRecordsAndReportsOnce()
{
    select();
    const int before = m_server->requests().size();
    QTest::mouseClick(m_module->enableBox(), Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:ChromaKey Enable"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), before + 1, 20000);
    QTest::qWait(500);
    QCOMPARE(m_server->requests().size(), before + 1);
    const QString path = m_server->requests().last().path;
    QVERIFY2(path.startsWith(QStringLiteral("/collect?")) && path.endsWith(QStringLiteral("&el=1")), qPrintable(path));

    // Undo switches the key off again and sends nothing; the box follows.
    m_fx->stack.undo();
    QVERIFY(!m_fx->video(m_clip).key_enable);
    QVERIFY(!m_module->enableBox()->isChecked());
    QVERIFY(!m_module->toleranceControl()->isEnabled());
    QTest::qWait(300);
    QCOMPARE(m_server->requests().size(), before + 1);
}

void TestChromaKeyAttribute::greenScreenOverRed()
{
    select();
    const QPoint green(50, 60), offGreen(70, 60), blue(100, 60);
    const Frame plain = frame();
    QVERIFY(plain.at(green.x(), green.y()).g > 240 && plain.at(green.x(), green.y()).r < 10);

    QTest::mouseClick(m_module->enableBox(), Qt::LeftButton, {}, QPoint(7, 7));
    Frame keyed = frame();
    keyed.save(QStringLiteral("chromakey_on.png"));
    QVERIFY2(keyed.at(green.x(), green.y()).r > 240 && keyed.at(green.x(), green.y()).g < 15,
             qPrintable(describe(keyed.at(green.x(), green.y()))));
    QVERIFY(keyed.at(blue.x(), blue.y()).b > 240);        // the subject stays
    const int offGreenRed = keyed.at(offGreen.x(), offGreen.y()).r;
    QVERIFY2(offGreenRed < 100, qPrintable(describe(keyed.at(offGreen.x(), offGreen.y()))));

    // Edge Thickness lets the off-green band through partly, Tolerance keys it out fully.
    QVERIFY(typeInto(m_module->edgeControl()->spinBox(), QStringLiteral("100"), m_editor.get()));
    QCOMPARE(m_fx->video(m_clip).key_alpharange, 100);
    const int edged = frame().at(offGreen.x(), offGreen.y()).r;
    QVERIFY2(edged > offGreenRed + 20, qPrintable(QStringLiteral("%1 -> %2").arg(offGreenRed).arg(edged)));
    QVERIFY(typeInto(m_module->toleranceControl()->spinBox(), QStringLiteral("100"), m_editor.get()));
    QCOMPARE(m_fx->video(m_clip).key_threshold, 100);
    keyed = frame();
    keyed.save(QStringLiteral("chromakey_wide.png"));
    QVERIFY2(keyed.at(offGreen.x(), offGreen.y()).r > 240, qPrintable(describe(keyed.at(offGreen.x(), offGreen.y()))));
    QCOMPARE(m_fx->stack.count(), 3);

    // Off again: the green is back; undo of the widening restores the band.
    QTest::mouseClick(m_module->enableBox(), Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(frame().data, plain.data);
    m_fx->stack.undo(); // the key on again
    m_fx->stack.undo(); // tolerance back to 10
    QCOMPARE(m_fx->video(m_clip).key_threshold, 10);
    QCOMPARE(m_module->toleranceControl()->value(), 10);
    QCOMPARE(frame().at(offGreen.x(), offGreen.y()).r, edged);
}

void TestChromaKeyAttribute::pickFromThePreview()
{
    select();
    QTest::mouseClick(m_module->enableBox(), Qt::LeftButton, {}, QPoint(7, 7));
    QVERIFY(m_module->colorControl()->pickButton()->isEnabled());
    // The blue block of the clip on screen: the preview shows the canvas at twice its size.
    const QPoint blueOnScreen = m_preview->mapToGlobal(QPoint(100 * 2, 60 * 2));

    // Escape: the key goes off for the pick and comes back on, the colour stays.
    QTest::mouseClick(m_module->colorControl()->pickButton(), Qt::LeftButton);
    QGMColorPickerTool *picker = m_module->colorControl()->pickerTool();
    QVERIFY(picker);
    QTRY_VERIFY(picker->isVisible());
    QVERIFY(!m_fx->video(m_clip).key_enable);
    QVERIFY(m_module->enableBox()->isChecked());
    QVERIFY(m_module->chromaController()->currentData().enable);
    QTest::keyClick(picker, Qt::Key_Escape);
    QTRY_VERIFY(!picker->isVisible());
    QVERIFY(m_fx->video(m_clip).key_enable);
    QCOMPARE(m_fx->video(m_clip).key_color, 0xff00ff00u);

    // A click on the blue block makes blue the key colour: now the block shows red and the green stays.
    QTest::mouseClick(m_module->colorControl()->pickButton(), Qt::LeftButton);
    QTRY_VERIFY(picker->isVisible());
    QVERIFY(!m_fx->video(m_clip).key_enable);
    const Frame during = frame();
    QVERIFY(during.at(50, 60).g > 240); // the clip's own colours while picking
    // The preview on screen has redrawn the unkeyed frame before the pick reads it.
    const auto blueShown = [&] {
        const QColor c = QGuiApplication::primaryScreen()->grabWindow(0, blueOnScreen.x(), blueOnScreen.y(), 1, 1)
                             .toImage().pixelColor(0, 0);
        return c.blue() > 240 && c.red() < 15 && c.green() < 15;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blueShown(), 10000);
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->mapFromGlobal(blueOnScreen));
    QTRY_VERIFY(!picker->isVisible());
    const QVideoSettingData v = m_fx->video(m_clip);
    QVERIFY(v.key_enable);
    const QColor picked = QColor::fromRgba(v.key_color);
    QVERIFY2(picked.blue() > 240 && picked.red() < 15 && picked.green() < 15, qPrintable(picked.name()));
    QCOMPARE(m_module->colorControl()->color(), int(v.key_color));
    QCOMPARE(m_fx->stack.text(m_fx->stack.count() - 1), QStringLiteral("Undo Commans:ChromaKey color"));
    const Frame keyed = frame();
    keyed.save(QStringLiteral("chromakey_picked_blue.png"));
    QVERIFY(keyed.at(100, 60).r > 240 && keyed.at(100, 60).b < 15);
    QVERIFY(keyed.at(50, 60).g > 240);
}

int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // A compositing manager, so that the picker's translucent veil shows the preview beneath it, as on a desktop.
    TestCompositor compositor;
    compositor.start();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestChromaKeyAttribute test;
    const int status = QTest::qExec(&test, argc, argv);
    compositor.stop();
    return status;
}

#include "tst_chromakeyattribute.moc"
