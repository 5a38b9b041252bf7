// The split-screen cell overlay as a real top-level window under Xvfb with a window manager: the grab shows the
// frames with the selected one highlighted, cells map and hit-test by their fractions, a drag with the real
// pointer moves the picture and refreshes once per timer tick plus once at the release, arrow keys move by one
// composition pixel, Delete empties the selected cell, Escape does not close the window, and drags report the
// cell under the pointer.

#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSWatermarkInfo.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "tests/support/RunDelay.h"

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"

namespace {

const QString kFormat = QStringLiteral("gmss/text/uri-list");
const QSize kOverlay(400, 240);
const QSize kResolution(128, 72);
// The display server's process, whose waits for a core excuse a real-time bound.
qint64 g_displayServer = 0;

struct Cells
{
    std::vector<std::unique_ptr<QGMSSSplitScreenInfo>> owned;
    QList<QGMSSSplitScreenInfo *> list;

    QGMSSSplitScreenInfo *add(const QRectF &dragRect)
    {
        owned.emplace_back(new QGMSSSplitScreenInfo);
        QGMSSSplitScreenInfo *c = owned.back().get();
        c->setDragRect(dragRect);
        c->setImageRect(dragRect);
        c->setResolution(kResolution);
        list << c;
        return c;
    }
    // The four quadrants.
    static Cells quadrants()
    {
        Cells cells;
        for (int i = 0; i < 4; ++i)
            cells.add(QRectF((i % 2) * 0.5, (i / 2) * 0.5, 0.5, 0.5));
        return cells;
    }
};

bool near(QRgb p, const QColor &c, int tolerance = 20)
{
    return qAlpha(p) > 200 && std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
           && std::abs(qBlue(p) - c.blue()) <= tolerance;
}

// How many pixels along the inner top edge of a rectangle show the colour (the frame is dashed).
int edgeHits(const QImage &image, const QRect &r, const QColor &c)
{
    int hits = 0;
    for (int x = r.left() + 8; x < r.right() - 8; ++x)
        hits += near(image.pixel(x, r.top() + 1), c) ? 1 : 0;
    return hits;
}

} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<QGMSSGestureOperatingForm> m_form;

    QGMSSGestureOperatingForm *shown(const Cells &cells)
    {
        m_form.reset(new QGMSSGestureOperatingForm);
        m_form->setMimeType(kFormat);
        m_form->setScreenInfos(cells.list);
        m_form->setGeometry(QRect(QPoint(200, 150), kOverlay));
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            return nullptr;
        m_form->activateWindow();
        QTest::qWait(50);
        return m_form.get();
    }

private slots:
    void cleanup() { m_form.reset(); }

    // The frames as the window paints them: the selected cell in the accent colour, the others in the frame
    // colour, the number in light grey; a cell with an empty rectangle ends the painting.
    void grabShowsTheFrames()
    {
        Cells cells = Cells::quadrants();
        cells.add(QRectF(0.25, 0.25, 0.0, 0.5)); // zero width: ends the loop
        cells.add(QRectF(0.3, 0.3, 0.15, 0.15)); // never drawn
        QGMSSGestureOperatingForm *form = shown(cells);
        QVERIFY(form);
        form->setSelectChange(cells.list.at(1));
        QApplication::processEvents();
        const QImage image = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        image.save(QDir(CB_BINARY_DIR).filePath("splitscreen_overlay.png"));
        QCOMPARE(image.size(), kOverlay);

        const QRect selected = form->cellRect(cells.list.at(1));
        QCOMPARE(selected, QRect(200, 0, 200, 120));
        QVERIFY2(edgeHits(image, selected, QColor(255, 203, 45)) > 40, "selected frame not in the accent colour");
        QCOMPARE(edgeHits(image, selected, QColor(69, 64, 75)), 0);
        const QRect other = form->cellRect(cells.list.at(2));
        QVERIFY(edgeHits(image, other, QColor(69, 64, 75)) > 40);
        QCOMPARE(edgeHits(image, other, QColor(255, 203, 45)), 0);
        // Inside a cell: the translucent fill, with the light number at the centre somewhere.
        const QRgb fill = image.pixel(other.left() + 20, other.bottom() - 20);
        QVERIFY2(qAlpha(fill) > 150 && qAlpha(fill) < 210 && qRed(fill) < 40, qPrintable(QString::number(fill, 16)));
        int light = 0;
        for (int y = other.center().y() - 20; y < other.center().y() + 20; ++y)
            for (int x = other.center().x() - 20; x < other.center().x() + 20; ++x)
                light += near(image.pixel(x, y), QColor(240, 240, 240), 30) ? 1 : 0;
        QVERIFY2(light > 10, "no number drawn");
        // The sixth cell after the empty one is not painted: its frame would cross the middle.
        const QRect late = form->cellRect(cells.list.at(5));
        QCOMPARE(edgeHits(image, late, QColor(69, 64, 75)), 0);
        // Between the cells the nearly invisible canvas (alpha 1) still takes the mouse.
        QCOMPARE(qAlpha(image.pixel(5, 5 + 120)), 180);
    }

    void numberSize_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("size");
        QTest::newRow("20 high, 60 wide") << QRect(0, 0, 60, 20) << 16;
        QTest::newRow("100 x 100") << QRect(0, 0, 100, 100) << 33;
        QTest::newRow("3 px") << QRect(0, 0, 3, 3) << 0;
        QTest::newRow("narrow 30 x 200") << QRect(0, 0, 30, 200) << 26;
        QTest::newRow("exactly 33") << QRect(0, 0, 33, 33) << 29;
    }
    void numberSize()
    {
        QFETCH(QRect, rect);
        QFETCH(int, size);
        QCOMPARE(QGMSSGestureOperatingForm::numberPointSize(rect), size);
    }

    // Pixel rectangles truncate; the right and bottom edge pixels hit, one further misses; overlapping cells go
    // to the earlier one.
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("cell");
        // Cell 0: (0.1, 0.1, 0.333, 0.5) on 400 x 240 -> QRect(40, 24, 133, 120): right 172, bottom 143.
        QTest::newRow("top-left pixel") << QPoint(40, 24) << 0;
        QTest::newRow("right edge pixel") << QPoint(172, 60) << 0;
        QTest::newRow("bottom edge pixel") << QPoint(60, 143) << 0;
        QTest::newRow("past the right edge") << QPoint(173, 60) << -1;
        QTest::newRow("past the bottom edge") << QPoint(60, 144) << -1;
        QTest::newRow("left of it") << QPoint(39, 60) << -1;
        // Cell 1 (0.3, 0.3, 0.5, 0.5) -> QRect(120, 72, 200, 120) overlaps cell 0.
        QTest::newRow("overlap goes to the first") << QPoint(150, 100) << 0;
        QTest::newRow("second alone") << QPoint(250, 150) << 1;
    }
    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(int, cell);
        Cells cells;
        cells.add(QRectF(0.1, 0.1, 0.333, 0.5));
        cells.add(QRectF(0.3, 0.3, 0.5, 0.5));
        QGMSSGestureOperatingForm form;
        form.resize(kOverlay);
        form.setScreenInfos(cells.list);
        QCOMPARE(form.cellRect(cells.list.at(0)), QRect(40, 24, 133, 120));
        QCOMPARE(form.cellAt(point), cell < 0 ? nullptr : cells.list.at(cell));
    }

    // A drag with the real pointer: the picture follows by dx / W, the refresh comes once per 100 ms tick while
    // the button is down and once at the release, then the timer stops.
    void dragMovesThePicture()
    {
        Cells cells = Cells::quadrants();
        QGMSSImageSetting s = cells.list.at(3)->imageSetting();
        s.pos_x = 0.6;
        s.pos_y = 0.55;
        cells.list.at(3)->setImageSetting(s);
        QGMSSGestureOperatingForm *form = shown(cells);
        QVERIFY(form);
        XTestPointer pointer;
        QVERIFY(pointer.isOpen());

        QSignalSpy selected(form, &QGMSSGestureOperatingForm::emitSelectedChanged);
        QElapsedTimer clock;
        QList<qint64> updates;
        QList<bool> held; // whether the button was still down at each update
        connect(form, &QGMSSGestureOperatingForm::emitUpdateSplitScreenInfo, form,
                [&](QGMSSSplitScreenInfo *c) {
                    QCOMPARE(c, cells.list.at(3));
                    updates << clock.elapsed();
                    held << form->isDragging();
                });
        const QPoint start = form->mapToGlobal(QPoint(300, 180));
        pointer.moveTo(start);
        clock.start(); // before the press, so that no tick can seem early
        // The lower bound below is excused by what this program and the display server waited for a core.
        testsupport::RunDelay delay({::getpid(), pid_t(g_displayServer)});
        pointer.press();
        // The press reaches the program when it gets a core: waited for, not assumed.
        QTRY_COMPARE(selected.count(), 1);
        QCOMPARE(form->selectedCell(), cells.list.at(3));
        QVERIFY(form->isDragging());
        // About 20 moves over roughly half a second.
        for (int i = 1; i <= 20; ++i) {
            pointer.moveTo(start + QPoint(2 * i, i));
            QTest::qWait(5);
        }
        pointer.release();
        // A tick may still come while the release is on its way: the count is taken once it has arrived.
        QTRY_VERIFY(!form->isDragging());
        const int during = held.count(true);
        QCOMPARE(updates.size(), during + 1);
        QCOMPARE(held.last(), false);
        const qint64 released = updates.last();
        // Never more than one per tick: the n-th comes no sooner than n ticks after the press (a loaded machine
        // may let a tick slip, and the next one then follows sooner, but never ahead of its time; a coarse timer
        // may fire each tick up to 5 % early).
        const qint64 excused = std::max<qint64>(0, delay.waited() / 1000);
        QVERIFY2(during >= std::max<qint64>(1, (released - excused) / 200) && during <= released / 100 + 1,
                 qPrintable(QString("%1 updates in %2 ms (%3 ms waited for a core)").arg(during).arg(released).arg(excused)));
        for (int i = 0; i < during; ++i)
            QVERIFY2(updates.at(i) >= (i + 1) * 95 - 10,
                     qPrintable(QString("update %1 at %2 ms, ahead of its tick").arg(i + 1).arg(updates.at(i))));
        const QGMSSImageSetting moved = cells.list.at(3)->imageSetting();
        QCOMPARE(moved.pos_x, 0.6 + 40.0 / kOverlay.width());
        QCOMPARE(moved.pos_y, 0.55 + 20.0 / kOverlay.height());
        QTest::qWait(350);
        QCOMPARE(updates.size(), during + 1);

        // A press between cells keeps the selection and starts nothing.
        Cells gapCells;
        gapCells.add(QRectF(0.0, 0.0, 0.25, 0.25));
        gapCells.add(QRectF(0.5, 0.5, 0.25, 0.25));
        form->setScreenInfos(gapCells.list);
        form->setSelectChange(gapCells.list.at(1));
        updates.clear();
        pointer.click(form->mapToGlobal(QPoint(150, 20)));
        QTest::qWait(250);
        QCOMPARE(form->selectedCell(), gapCells.list.at(1));
        QVERIFY(updates.isEmpty());
        QCOMPARE(selected.count(), 1);
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::newRow("left") << int(Qt::Key_Left) << -1.0 / 128 << 0.0;
        QTest::newRow("right") << int(Qt::Key_Right) << 1.0 / 128 << 0.0;
        QTest::newRow("up") << int(Qt::Key_Up) << 0.0 << -1.0 / 72;
        QTest::newRow("down") << int(Qt::Key_Down) << 0.0 << 1.0 / 72;
    }
    void arrowKeys()
    {
        QFETCH(int, key);
        QFETCH(double, dx);
        QFETCH(double, dy);
        Cells cells = Cells::quadrants();
        QGMSSGestureOperatingForm *form = shown(cells);
        QVERIFY(form);
        QSignalSpy updated(form, &QGMSSGestureOperatingForm::emitUpdateSplitScreenInfo);
        // Nothing selected: the key does nothing.
        QTest::keyClick(form, Qt::Key(key));
        QCOMPARE(updated.count(), 0);

        QGMSSSplitScreenInfo *cell = cells.list.at(2);
        form->setSelectChange(cell);
        const QGMSSImageSetting before = cell->imageSetting();
        QTest::keyClick(form, Qt::Key(key));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).value<QGMSSSplitScreenInfo *>(), cell);
        QCOMPARE(cell->imageSetting().pos_x, before.pos_x + dx);
        QCOMPARE(cell->imageSetting().pos_y, before.pos_y + dy);
        QCOMPARE(cell->imageSetting().width, before.width);
        QCOMPARE(cells.list.at(0)->imageSetting().pos_x, 0.0);
    }

    // Delete empties the selected cell (through the window's shortcut handling too); Escape is swallowed.
    void deleteAndEscape()
    {
        Cells cells = Cells::quadrants();
        QGMSSResourceInfo info;
        info.m_resourcesPath = "/tmp/clip.mp4";
        info.m_width = 64;
        info.m_height = 36;
        info.m_duration = 1000000;
        cells.list.at(1)->changeMedia(info);
        cells.list.at(2)->changeMedia(info);
        QGMSSGestureOperatingForm *form = shown(cells);
        QVERIFY(form);
        QSignalSpy deleted(form, &QGMSSGestureOperatingForm::emitDeleteSelectedChanged);
        QSignalSpy rejected(form, &QDialog::rejected);

        QTest::keyClick(form, Qt::Key_Delete);
        QCOMPARE(deleted.count(), 0);

        form->setSelectChange(cells.list.at(1));
        QTest::keyClick(form, Qt::Key_Delete);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).value<QGMSSSplitScreenInfo *>(), cells.list.at(1));
        QVERIFY(cells.list.at(1)->resourceInfo().m_resourcesPath.isEmpty());
        QCOMPARE(cells.list.at(2)->resourceInfo().m_resourcesPath, QString("/tmp/clip.mp4"));

        QTest::keyClick(form, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(form->isVisible());
        QCOMPARE(rejected.count(), 0);
    }

    // Drags: only the private format is seen; over a cell its drag flags are set and the cell is reported,
    // over the gap the move-out signal comes; a drop names the cell under the point.
    void dragEvents()
    {
        Cells cells;
        cells.add(QRectF(0.0, 0.0, 0.4, 1.0));
        cells.add(QRectF(0.6, 0.0, 0.4, 1.0));
        QGMSSGestureOperatingForm form;
        form.resize(kOverlay);
        form.setMimeType(kFormat);
        form.setScreenInfos(cells.list);
        // Event pointers are no meta types: counted by hand.
        int enter = 0, in = 0, out = 0, leave = 0, drop = 0;
        QGMSSSplitScreenInfo *inCell = nullptr, *dropCell = nullptr;
        // Accepted as the editor does, so that the moves reach the window.
        connect(&form, &QGMSSGestureOperatingForm::emitDragEnterEvent, [&](QDragEnterEvent *e) {
            ++enter;
            e->acceptProposedAction();
        });
        connect(&form, &QGMSSGestureOperatingForm::emitDragMoveInEvent, [&](QDragMoveEvent *, QGMSSSplitScreenInfo *c) {
            ++in;
            inCell = c;
        });
        connect(&form, &QGMSSGestureOperatingForm::emitDragMoveOutEvent, [&] { ++out; });
        connect(&form, &QGMSSGestureOperatingForm::emitDragLeaveEvent, [&] { ++leave; });
        connect(&form, &QGMSSGestureOperatingForm::emitDropEvent, [&](QDropEvent *, QGMSSSplitScreenInfo *c) {
            ++drop;
            dropCell = c;
        });

        QMimeData foreign;
        foreign.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
        QDragEnterEvent foreignEnter(QPoint(50, 50), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &foreignEnter);
        QVERIFY(!foreignEnter.isAccepted());
        QDragMoveEvent foreignMove(QPoint(50, 50), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &foreignMove);
        QCOMPARE(enter + in, 0);
        QVERIFY(!cells.list.at(0)->isDragMask());

        QMimeData ours;
        ours.setData(kFormat, QByteArray(8, '\0'));
        QDragEnterEvent e(QPoint(50, 50), Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &e);
        QCOMPARE(enter, 1);
        QDragMoveEvent overCell(QPoint(300, 100), Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &overCell);
        QCOMPARE(in, 1);
        QCOMPARE(inCell, cells.list.at(1));
        QVERIFY(overCell.isAccepted());
        QCOMPARE(overCell.dropAction(), Qt::MoveAction);
        QVERIFY(cells.list.at(1)->isDragMask() && cells.list.at(1)->imageSetting().bDragMainImage);
        QDragMoveEvent overGap(QPoint(200, 100), Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &overGap);
        QCOMPARE(out, 1);
        QVERIFY(!overGap.isAccepted());

        QDropEvent onGap(QPointF(200, 100), Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &onGap);
        QCOMPARE(drop, 0);
        QApplication::sendEvent(&form, &e); // a drop ends the drag for the toolkit: a new one
        QDropEvent onCell(QPointF(20, 100), Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &onCell);
        QCOMPARE(drop, 1);
        QCOMPARE(dropCell, cells.list.at(0));
        QApplication::sendEvent(&form, &e);
        QDragLeaveEvent l;
        QApplication::sendEvent(&form, &l);
        QCOMPARE(leave, 1);

    }
};

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    g_displayServer = display.serverProcessId();
    QApplication app(argc, argv);
    qRegisterMetaType<QGMSSSplitScreenInfo *>();
    TestOverlay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_splitscreen_overlay.moc"
