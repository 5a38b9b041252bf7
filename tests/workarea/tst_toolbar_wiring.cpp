// The edit tool bar inside the work area: its controls reach the work area's commands (zoom bar to the ruler,
// properties toggle to the attribute panel) and the tool bar sits in the timeline pane.

#include "tests/workarea/ToolBarFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "attributes/QAttributeEditor.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeTickView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/common/QTLToolAreaWgt.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_ToolBarWiring : public QObject
{
    Q_OBJECT

    static int rulerPosition(QTimeTickView *ruler) { return ruler->sliderPositionOfZoom(0, 1600, 800, ruler->zoomFactor()); }

private slots:
    void initTestCase() { QVERIFY(toolbarfixture::installImages()); }

    // Zoom buttons and slider drive the ruler through the work area.
    void zoomBarDrivesRuler()
    {
        QMainWorkWgt work;
        work.buildTimeline();
        work.buildPanels();
        QBottomToolWgt *zoom = work.zoomBar();
        QVERIFY(zoom);
        QCOMPARE(zoom, work.operateToolBar()->zoomBar());
        QTimeTickView *ruler = work.timeline()->timeTickView();
        QVERIFY(ruler);
        zoom->zoomSlider()->setValue(800);
        const double neutral = ruler->zoomFactor();
        QTest::mouseClick(zoom->zoomInButton(), Qt::LeftButton);
        QVERIFY(ruler->zoomFactor() > neutral);
        QVERIFY(qAbs(rulerPosition(ruler) - 804) <= 1);
        QTest::mouseClick(zoom->zoomOutButton(), Qt::LeftButton);
        QTest::mouseClick(zoom->zoomOutButton(), Qt::LeftButton);
        QVERIFY(ruler->zoomFactor() < neutral);
        QVERIFY(qAbs(rulerPosition(ruler) - 796) <= 1);
        zoom->zoomSlider()->setValue(1600);
        QVERIFY(qAbs(rulerPosition(ruler) - 1600) <= 1);
    }

    // The properties toggle starts checked with the panel shown; each click flips both together.
    void propertiesToggle()
    {
        QMainWorkWgt work;
        work.resize(1400, 900);
        work.buildTimeline();
        work.buildPanels();
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        QGMBaseButton *settings = work.operateToolBar()->settingsButton();
        QAttributeEditor *editor = work.attributeEditor();
        QVERIFY(editor);
        QVERIFY(settings->isChecked());
        QVERIFY(editor->isVisible());
        QTest::mouseClick(settings, Qt::LeftButton);
        QVERIFY(!settings->isChecked());
        QVERIFY(!editor->isVisible());
        QTest::mouseClick(settings, Qt::LeftButton);
        QVERIFY(settings->isChecked());
        QVERIFY(editor->isVisible());
    }

    // The corner above the track headers holds the add-track button in its middle.
    void cornerHoldsAddTrack()
    {
        QVERIFY(toolbarfixture::drawStrip("/image/Timeline/btn_add.png", QColor(10, 200, 90), 24));
        QMainWorkWgt work;
        work.resize(1000, 600);
        work.buildTimeline();
        work.timeline()->setGeometry(0, 0, 1000, 400);
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        QTLToolAreaWgt *corner = work.toolArea();
        QVERIFY(corner);
        QGMBaseButton *add = work.addTrackButton();
        QCOMPARE(corner->centerWidget(), static_cast<QWidget *>(add));
        QCOMPARE(add->parentWidget(), static_cast<QWidget *>(corner));
        QCOMPARE(add->toolTip(), QString("Add Track"));
        QCOMPARE(add->size(), QSize(24, 24));
        QVERIFY(corner->isVisible());
        QCOMPARE(add->pos(), QPoint((corner->width() - 24) / 2, (corner->height() - 24) / 2));
        const QImage grab = corner->grab().toImage();
        QVERIFY(grab.save(QDir::temp().filePath("wa49b_corner.png")));
        QCOMPARE(grab.pixelColor(add->geometry().center()), QColor(10, 200, 90));
        QCOMPARE(grab.pixelColor(corner->width() - 1, 2), QColor(24, 24, 24));
    }
};

WORKAREA_TEST_MAIN(tst_ToolBarWiring)

#include "tst_toolbar_wiring.moc"
