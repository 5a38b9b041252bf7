// The watermark editor on a real X display with a window manager: its pages' control couplings, tiling,
// dragging an item on the preview, grid cells, the 50 ms redraw, full screen with Esc, and what OK, Cancel
// and Remove all do to the running design.
#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QGestureSubject.h"
#include "recorder/watermark/QImageWatermarkWgt.h"
#include "recorder/watermark/QTextWatermarkWgt.h"
#include "recorder/watermark/QWatermarkDlgEx.h"
#include "recorder/watermark/QWatermarkPainter.h"
#include "recorder/watermark/QWatermarkViewWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "tests/editor/XSession.h"
#include "../settings/RecorderTestHome.h"

#include <X11/Xlib.h>

using namespace recorder;

namespace {

// Draws a board of 8 px squares, 560 x 320, into the resource tree under the given directory. The
// colour follows the parity of (x + y) / 8: the square at (0, 0) gives 0 and is white, (8, 0)
// gives 1 and is grey, (8, 8) gives 2 and is white again.
void writeCheckerboard(const QString &resDir)
{
    QDir().mkpath(resDir + "/image/WatermarkDlg");
    QImage board(560, 320, QImage::Format_RGB32);
    QPainter p(&board);
    for (int y = 0; y < board.height(); y += 8)
        for (int x = 0; x < board.width(); x += 8)
            p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(204, 204, 204) : QColor(Qt::white));
    // The painter must let go of the image before it is saved.
    p.end();
    board.save(resDir + "/image/WatermarkDlg/bg_transparent.png");
}

// A picture of the size with a yellow arrow-like wedge, so its rotation shows.
QString writePicture(const QString &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(30, 144, 255));
    QPainter p(&image);
    p.setBrush(Qt::yellow);
    p.setPen(Qt::NoPen);
    // The marked part is a plain rectangle over the left third of the blue ground, so a 240 x 120
    // picture gets 80 x 120 px of yellow. Being off centre, it also shows which way the picture is
    // turned.
    p.drawRect(0, 0, size.width() / 3, size.height());
    p.end();
    const QString path = dir + "/" + name;
    image.save(path);
    return path;
}

// The box around bright pixels of the picture (empty when none).
QRect brightBox(const QImage &img)
{
    // Starts as a null rectangle, and uniting that with the first bright pixel gives just that
    // pixel. White and the grey 204 of the checkerboard both pass the limit of 160, so the box
    // means something only on a dark ground. The blue of the test pictures has a grey value of 122
    // and does not count, their yellow does.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Where the X server shows a window's client area, and the window's place in the stack of the screen's
// top-level windows (its window manager frame), higher is nearer the viewer; -1 when not found.
struct ServerWindow
{
    // Stays null when the display cannot be opened or the window cannot be queried.
    QRect rect;
    int stackIndex = -1;
};

// Asks the X server over a connection of its own instead of trusting the geometry Qt keeps, so it
// sees what the window manager really did. The result is a snapshot, and since the window manager
// works asynchronously, callers poll it after a change of state.
ServerWindow serverWindow(QWidget *window)
{
    ServerWindow result;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return result;
    const Window root = DefaultRootWindow(dpy);
    Window id = Window(window->winId()), child = 0;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    // Under a window manager that reparents, a window's own x and y are relative to its frame.
    // Translating the client's (0, 0) to the root gives the true screen position.
    if (XGetWindowAttributes(dpy, id, &attributes) && XTranslateCoordinates(dpy, id, root, 0, 0, &x, &y, &child))
        result.rect = QRect(x, y, attributes.width, attributes.height);
    // The root's child list holds frames and not the client windows inside them, so the id has to
    // climb to its topmost ancestor before it can be found there.
    for (;;) { // up to the child of the root
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, id, &r, &parent, &children, &count))
            break;
        // Xlib allocates the child list and the caller must free it. Only the parent matters here.
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        id = parent;
    }
    Window r = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists children from bottom to top, so the index serves directly as the stacking
    // order. Indexes are comparable only between windows read while the stack does not change.
    if (XQueryTree(dpy, root, &r, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == id)
                result.stackIndex = int(i);
        if (children)
            XFree(children);
    }
    XCloseDisplay(dpy);
    return result;
}

// The design lives in the settings singleton and outlasts each dialog, so what one test stores
// with OK would otherwise be the starting state of the next.
void resetDesign()
{
    WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
    design->previewBackground = 0;
    design->text.reset();
    design->image.reset();
}

} // namespace

// QtTest calls initTestCase once and init before each test function and data row, so every row
// starts from a reset design. The temporary directory is shared by the whole run and holds the
// settings home, the resources and the pictures.
class TestWatermarkEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Two calls with the same name overwrite the same file, so pictures needed together must have
    // different names.
    QString picture(const QString &name, QSize size) { return writePicture(m_home.path(), name, size); }

private slots:
    void initTestCase()
    {
        // The home and the resources are set up before the settings singleton is fetched here, so
        // that it works on the temporary directory.
        useTestHome(m_home.path());
        setRecorderResDir(m_home.filePath("res"));
        writeCheckerboard(m_home.filePath("res"));
        RecorderSettings *s = RecorderSettings::getInstance();
        s->setRecordMode(RecorderSettings::AreaMode);
        // The recorded area fixes the shape of the preview: 1920 x 1080 brought to a width of 530
        // is 298.125 high, hence the 530 x 298 that the tests below expect.
        s->areaInfo->setAreaSize(1920, 1080);
    }
    void init() { resetDesign(); }

    void opacityCoupling_data()
    {
        QTest::addColumn<bool>("textPage");
        QTest::newRow("text page") << true;
        QTest::newRow("image page") << false;
    }
    void opacityCoupling()
    {
        QFETCH(bool, textPage);
        QTextWatermarkWgt text;
        QImageWatermarkWgt image;
        // The two page types have no common type for the conditional operator, so one side is cast
        // to the base class and the other converts to it.
        QWidget *page = textPage ? static_cast<QWidget *>(&text) : &image;
        auto opacity = [&] { return textPage ? text.item()->alpha : image.item()->alpha; };
        auto *spin = page->findChild<QGMSpinBox *>("m_sbOpacity");
        auto *slider = page->findChild<QGMBaseSlider *>("m_sliderOpacity");
        // The box counts in percent, the slider and the item in 0 to 255. 50 % of 255 is 127.5,
        // which the item stores as 128. The slider may hold either value, hence the tolerance.
        spin->setValue(50);
        QCOMPARE(opacity(), 128);
        QVERIFY(qAbs(slider->value() - 128) < 1);
        // The way back: 128 / 255 is 50.2 %, shown as 50. The item must still hold 128 afterwards,
        // so the box may not overwrite it with a value computed from the rounded percentage.
        slider->setValue(128.0);
        QCOMPARE(spin->value(), 50);
        QCOMPARE(opacity(), 128);
        slider->setValue(255.0);
        QCOMPARE(spin->value(), 100);
        QCOMPARE(opacity(), 255);

        // Space and stagger change their own fields and leave the rotation alone.
        const int rotation = textPage ? text.item()->rotation : image.item()->angle;
        page->findChild<QGMSpinBox *>("m_sbSpace")->setValue(33);
        page->findChild<QGMSpinBox *>("m_sbStaggered")->setValue(7);
        QCOMPARE(textPage ? text.item()->space : image.item()->space, 33);
        QCOMPARE(textPage ? text.item()->staggered : image.item()->staggered, 7);
        QCOMPARE(textPage ? text.item()->rotation : image.item()->angle, rotation);
    }

    void fontSizeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The expected scale is the shown size over the base size of 28, in percent: 56 / 28 gives
        // 200, and the raised 6 gives about 21.43.
        QTest::addColumn<double>("scale");
        QTest::newRow("3 is raised to 6") << "3" << "6" << 600.0 / 28;
        QTest::newRow("56 at font 28") << "56" << "56" << 200.0;
        QTest::newRow("1000") << "1000" << "1000" << 100000.0 / 28;
    }
    void fontSizeBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, scale);
        QTextWatermarkWgt page;
        // The size is typed with real key events, so the page is shown before its line edit takes
        // the focus.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *box = page.findChild<QGMSDComboBox *>("m_cmbSize");
        QCOMPARE(page.item()->referenceFontSize, 28.0);
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        // Return ends the edit. Only then is the typed size brought into range and passed to the
        // item, which is why 3 can be read back as 6.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->lineEdit()->text(), shown);
        QVERIFY(qAbs(page.item()->sizePercentX - scale) < 1e-9);
        QCOMPARE(page.item()->sizePercentY, page.item()->sizePercentX);
        QCOMPARE(page.item()->referenceFontSize, 28.0); // the base size never changes
        // The painter draws the shown size.
        QCOMPARE(int(page.item()->sizePercentX * page.item()->referenceFontSize / 100 + 0.5), shown.toInt());
    }

    // The page is a window of its own and goes while a size is typed but not yet entered: closing the window takes
    // the focus from the box, whose end of edit must not reach the page being destroyed (nor its freed item).
    void destroyedWithFocusInSizeBox()
    {
        // On the heap, so that the test decides when the page goes, while the box still has the
        // focus.
        auto *page = new QTextWatermarkWgt;
        page->show();
        // A widget has the keyboard focus only in the active window. Without waiting for the
        // activation there would be no focus to lose, and the test would pass without testing
        // anything.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        auto *box = page->findChild<QGMSDComboBox *>("m_cmbSize");
        box->lineEdit()->setFocus();
        QTRY_VERIFY(box->lineEdit()->hasFocus());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), "3");
        // The text is still 3 and not 6, which proves that the edit has not ended yet.
        QCOMPARE(box->lineEdit()->text(), QString("3"));
        // The spy is an object of its own and outlives the page, so its count can be read after
        // the delete.
        QSignalSpy redraws(page, &QTextWatermarkWgt::emitUpdateWatermarkText);
        delete page;
        QCOMPARE(redraws.count(), 0);
    }

    void verticalTextMeasuresOneLineWide()
    {
        QTextWatermarkWgt page;
        page.findChild<QGMBaseButton *>("m_btnVertically")->click();
        page.findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("ABC");
        // Measures with the item's own family at the base size of 28 points, so the expected box
        // does not depend on the fonts installed on the machine.
        QFont font;
        font.setFamily(page.item()->fontFamily);
        font.setPointSizeF(28);
        const int line = QFontMetrics(font).height();
        // Vertical text puts each letter on a line of its own and takes the line height as its
        // width too: ABC is one line height wide and three high.
        QCOMPARE(page.item()->textWidth, line);
        QCOMPARE(page.item()->textHeight, 3 * line);
        page.findChild<QGMBaseButton *>("m_btnVertically")->click();
        QVERIFY(page.item()->textWidth > line); // three letters side by side
    }

    void firstImageScale_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<double>("percent");
        // The first scale is half of the one at which the picture just fits the preview. Here the
        // width decides: 530 / 4000 is 13.25 % against 13.3 % for the height, and half of that is
        // 6.625. 100 x 100 would get 149 % and is cut to 50, while 6000 x 40 in a width of 53
        // would get 0.44 % and is raised to 1.
        QTest::newRow("4000 x 1000 in 530 x 133") << QSize(4000, 1000) << QSize(530, 133) << 6.625;
        QTest::newRow("100 x 100 is held to 50 %") << QSize(100, 100) << QSize(530, 298) << 50.0;
        QTest::newRow("huge is held to 1 %") << QSize(6000, 40) << QSize(53, 298) << 1.0;
    }
    void firstImageScale()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, preview);
        QFETCH(double, percent);
        QImageWatermarkWgt page;
        page.setPreviewSize(preview);
        // The signal belongs to the first picture only. The count is checked again after the
        // second one and must still be 1.
        QSignalSpy added(&page, &QImageWatermarkWgt::emitNewAddImage);
        QVERIFY(page.setImageFile(picture("first.png", image)));
        QVERIFY(qAbs(page.item()->sizePercent - percent) < 1e-9);
        QCOMPARE(page.item()->imageWidth, image.width());
        QCOMPARE(added.count(), 1);
        // The page is never shown, so isVisible() would be false for all its children. isHidden()
        // tells whether the button itself was hidden.
        QVERIFY(!page.findChild<QGMBaseButton *>("m_btnDel")->isHidden());
        // A second picture keeps the scale the user has.
        page.item()->sizePercent = 77;
        QVERIFY(page.setImageFile(picture("second.png", QSize(10, 10))));
        QCOMPARE(page.item()->sizePercent, 77.0);
        QCOMPARE(added.count(), 1);
        // A file that cannot be loaded is reported by the return value.
        QVERIFY(!page.setImageFile(m_home.filePath("missing.png")));
    }

    void tiledDisablesGridAndDropsHandles()
    {
        QWatermarkDlgEx dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *page = dlg.findChild<QTextWatermarkWgt *>("m_wgtTextWMParams");
        page->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Tile");
        auto *manager = dlg.gestureWindow()->gestureManager();
        // The new text gets its handles on the preview. Waiting for the selection first makes sure
        // that the later count of 0 comes from tiling and not from handles that never appeared.
        QTRY_COMPARE(manager->selectedItems().size(), 1);
        auto *tiled = page->findChild<QGMCheckBox *>("m_chkTiled");
        QVERIFY(!page->findChild<QGMSpinBox *>("m_sbSpace")->isEnabled());
        tiled->click();
        QVERIFY(page->item()->tiled);
        QVERIFY(!page->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->isEnabled());
        QVERIFY(page->findChild<QGMSpinBox *>("m_sbSpace")->isEnabled());
        QVERIFY(page->findChild<QGMSpinBox *>("m_sbStaggered")->isEnabled());
        QTRY_COMPARE(manager->selectedItems().size(), 0);
        QList<GestureItem> items;
        // A tiled text has no single box to drag, so it is left out of the items offered to the
        // gesture window. There is no image in this design, so the list must be empty.
        dlg.gestureSubject()->playTimeGestureItems(items);
        QVERIFY(items.isEmpty());
    }

    void dragTextOnThePreview()
    {
        // Set before the dialog is built, since it takes its background from the stored design.
        // The dark ground is what lets brightBox() find the white text alone.
        RecorderSettings::getInstance()->watermark->previewBackground = 2;
        QWatermarkDlgEx dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *page = dlg.findChild<QTextWatermarkWgt *>("m_wgtTextWMParams");
        auto *view = dlg.findChild<QWatermarkViewWgt *>("m_wgtView");
        QCOMPARE(view->previewSize(), QSize(530, 298));
        page->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Drag");
        // Writing the item directly sends no signal, so the view has to be told to redraw.
        page->item()->color = Qt::white;
        view->OnNeedUpdate();
        TextWatermarkSettings *item = page->item();
        // The text starts in cell 8, at the bottom right, which leaves room for the drag up and to
        // the left.
        QCOMPARE(item->position, 8);
        QTRY_VERIFY(!brightBox(view->previewImage()).isEmpty());
        const QRect before = brightBox(view->previewImage());
        const double x0 = item->posX, y0 = item->posY;

        QWidget *overlay = dlg.gestureWindow()->gestureWidget();
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(overlay->size(), QSize(530, 298));
        const GestureItem g = dlg.gestureSubject()->textGestureItem();
        // Gesture items hold fractions of the preview, so the centre is scaled by 530 and 298 to
        // get the pixel to press.
        const QPoint start(int((g.x + g.width / 2) * 530), int((g.y + g.height / 2) * 298));
        // Through the window, so that the moves carry the held button.
        QWindow *window = overlay->window()->windowHandle();
        const QPoint origin = overlay->mapTo(overlay->window(), QPoint(0, 0));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, origin + start);
        // Five steps of 40 and 20 px end at 200 px left and 100 px up, the very point where the
        // button is released.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(window, origin + start - QPoint(40 * i, 20 * i));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, origin + start - QPoint(200, 100));

        // A free position belongs to no grid cell, which both the item and the grid show as -1.
        QCOMPARE(item->position, -1);
        // The positions are fractions, so a move of 200 px lowers posX by about 200 / 530 = 0.377.
        // Scaled back, it may be off by 2 px.
        QVERIFY2(qAbs((x0 - item->posX) * 530 - 200) <= 2, qPrintable(QString::number((x0 - item->posX) * 530)));
        QVERIFY2(qAbs((y0 - item->posY) * 298 - 100) <= 2, qPrintable(QString::number((y0 - item->posY) * 298)));
        QCOMPARE(page->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->alignment(), -1);
        // The drawn text follows; on a busy machine the preview may still show a render from during the drag.
        const auto movedBy = [&](const QRect &box) {
            return qAbs(box.left() - (before.left() - 200)) <= 3 && qAbs(box.top() - (before.top() - 100)) <= 3;
        };
        QTRY_VERIFY2(movedBy(brightBox(view->previewImage())),
                     qPrintable(QString("%1,%2 from %3,%4").arg(brightBox(view->previewImage()).left())
                                    .arg(brightBox(view->previewImage()).top()).arg(before.left()).arg(before.top())));
    }

    void gestureRefreshesThePageControls()
    {
        QWatermarkDlgEx dlg;
        auto *page = dlg.findChild<QTextWatermarkWgt *>("m_wgtTextWMParams");
        page->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Size");
        // Calls the subject directly on a dialog that is never shown, so neither mouse events nor
        // the window manager take part.
        QGestureSubject *subject = dlg.gestureSubject();
        GestureItem g = subject->textGestureItem();
        g.width *= 2; // twice as large, as a corner drag would make it
        g.height *= 2;
        g.angle = 45;
        // Rotation and grid follow at each step of a gesture. The font size is written only by
        // endGestureOperate(): twice the box is a scale of 200 %, so 28 becomes 56.
        QVERIFY(subject->updateGestureItem(g));
        QCOMPARE(page->findChild<QGMSpinBox *>("m_sbRotate")->value(), 45);
        QCOMPARE(page->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->alignment(), -1);
        auto *box = page->findChild<QGMSDComboBox *>("m_cmbSize");
        QCOMPARE(box->currentText(), QStringLiteral("28")); // the size box waits for the end
        QVERIFY(subject->endGestureOperate());
        QCOMPARE(box->currentText(), QStringLiteral("56"));
    }

    // A click on an item on the preview opens its page; a tab button opens its page and selects its item; the
    // active tab's button is disabled.
    void tabsFollowTheSelection()
    {
        QWatermarkDlgEx dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *text = dlg.findChild<QTextWatermarkWgt *>("m_wgtTextWMParams");
        auto *image = dlg.findChild<QImageWatermarkWgt *>("m_wgtImgWMParams");
        auto *textTab = dlg.findChild<QGMBaseButton *>("m_btnText");
        auto *imageTab = dlg.findChild<QGMBaseButton *>("m_btnImage");
        text->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Tabs");
        // Text in the top left cell and picture in the bottom right one keep the two boxes apart,
        // so a click on one centre cannot hit the other item.
        text->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(0)->click();
        QVERIFY(image->setImageFile(picture("tab.png", QSize(212, 120))));
        image->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(8)->click();
        QGestureSubject *subject = dlg.gestureSubject();
        QGMGOGestureManager *manager = dlg.gestureWindow()->gestureManager();
        QWidget *overlay = dlg.gestureWindow()->gestureWidget();
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(overlay->size(), QSize(530, 298));
        // Checks buttons and pages together. With false it demands the complete image tab state
        // and not merely that something differs from the text tab, so a half switched dialog fails
        // both ways.
        auto isTextTab = [&](bool on) {
            return textTab->isChecked() == on && !textTab->isEnabled() == on && imageTab->isChecked() == !on
                   && imageTab->isEnabled() == on && text->isVisible() == on && image->isVisible() == !on;
        };
        auto selectedKey = [&] {
            // An item's key is the address of its settings. 0 stands for no selection or more than
            // one item, so it never equals a page's item.
            const QList<QGMGOGestureItem> items = manager->selectedItems();
            return items.size() == 1 ? items.first().setting.key : quintptr(0);
        };
        QVERIFY(isTextTab(true));

        // Press and release at the same point with no move between, so the item is selected but
        // not dragged.
        auto clickCentre = [&](const GestureItem &g) {
            QWindow *window = overlay->window()->windowHandle();
            const QPoint origin = overlay->mapTo(overlay->window(), QPoint(0, 0));
            const QPoint centre(int((g.x + g.width / 2) * 530), int((g.y + g.height / 2) * 298));
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, origin + centre);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, origin + centre);
        };
        clickCentre(subject->imageGestureItem());
        QTRY_VERIFY(isTextTab(false));
        QCOMPARE(selectedKey(), quintptr(image->item()));
        clickCentre(subject->textGestureItem());
        QTRY_VERIFY(isTextTab(true));
        QCOMPARE(selectedKey(), quintptr(text->item()));

        QTest::mouseClick(textTab, Qt::LeftButton); // disabled while its page is open
        QVERIFY(isTextTab(true));
        QTest::mouseClick(imageTab, Qt::LeftButton);
        QVERIFY(isTextTab(false));
        QTRY_COMPARE(selectedKey(), quintptr(image->item()));
        QTest::mouseClick(textTab, Qt::LeftButton);
        QVERIFY(isTextTab(true));
        QTRY_COMPARE(selectedKey(), quintptr(text->item()));
        // Nothing moved on the way.
        QCOMPARE(text->item()->position, 0);
        QCOMPARE(image->item()->position, 8);
    }

    void imageGridCellEight()
    {
        QWatermarkDlgEx dlg;
        auto *page = dlg.findChild<QImageWatermarkWgt *>("m_wgtImgWMParams");
        page->setPreviewSize(QSize());
        QVERIFY(page->setImageFile(picture("box.png", QSize(212, 120))));
        // Set by hand, so the result does not hang on the first scale the page chose for the
        // picture.
        page->findChild<QGMSpinBox *>("m_sbSize")->setValue(50); // a 106 x 60 box
        QCOMPARE(dlg.gestureSubject()->canvasSize(), QSize(530, 298));
        page->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(8)->click();
        QCOMPARE(page->item()->position, 8);
        // The far cell puts the box flush with the right and bottom edges: (530 - 106) / 530 = 0.8
        // and (298 - 60) / 298 = 238 / 298.
        QVERIFY(qAbs(page->item()->posX - 0.8) < 1e-12);
        QVERIFY(qAbs(page->item()->posY - 238.0 / 298) < 1e-12);
    }

    void threeMovesOneRedraw()
    {
        QWatermarkDlgEx dlg;
        auto *view = dlg.findChild<QWatermarkViewWgt *>("m_wgtView");
        // Longer than two ticks of 50 ms, so the opening redraw is not counted among those of the
        // slider.
        QTest::qWait(120); // the opening redraw
        const int start = view->redrawCount();
        auto *slider = dlg.findChild<QTextWatermarkWgt *>()->findChild<QGMBaseSlider *>("m_sliderRotate");
        // No event loop runs between the moves: the view's 50 ms tick cannot come between them, however slow the
        // machine, and none of them draws at once.
        slider->setValue(10.0);
        slider->setValue(20.0);
        slider->setValue(30.0);
        QCOMPARE(view->redrawCount(), start);
        QTRY_COMPARE_WITH_TIMEOUT(view->redrawCount(), start + 1, 500);
        // Three more ticks without a change must not draw again.
        QTest::qWait(150);
        QCOMPARE(view->redrawCount(), start + 1);
    }

    void fullScreenAndEscape()
    {
        setCurrentScreenRect(QRect(0, 0, 1920, 1080));
        QWatermarkDlgEx dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *view = dlg.findChild<QWatermarkViewWgt *>("m_wgtView");
        QTest::mouseClick(dlg.findChild<QGMBaseButton *>("m_btnFullScreen"), Qt::LeftButton);
        QVERIFY(dlg.isFullScreen());
        QCOMPARE(view->previewSize(), QSize(1920, 1080));
        // The painter's scale is relative to the small preview of 530 px, so the same design is
        // drawn about 3.62 times as large here.
        QCOMPARE(view->painter()->scale(), 1920.0 / 530);
        QVERIFY(dlg.findChild<QGMBaseButton *>("m_btnOK")->isHidden());
        QVERIFY(dlg.findChild<QTextWatermarkWgt *>()->isHidden());
        // The preview size changes at once, but the widget gets its new size only after the window
        // manager has answered, so this one is polled.
        QTRY_COMPARE(view->size(), QSize(1920, 1080));
        // The handles cover the whole screen and lie above the full-screen dialog.
        QTRY_COMPARE(serverWindow(dlg.gestureWindow()).rect, QRect(0, 0, 1920, 1080));
        QVERIFY(serverWindow(dlg.gestureWindow()).stackIndex > serverWindow(&dlg).stackIndex);

        // The first Esc goes to the gesture window, which lies on top. It must only leave full
        // screen and keep the dialog open.
        QTest::keyClick(dlg.gestureWindow(), Qt::Key_Escape);
        QVERIFY(!dlg.isFullScreen());
        QVERIFY(dlg.isVisible());
        QCOMPARE(view->previewSize(), QSize(530, 298));
        QVERIFY(!dlg.findChild<QGMBaseButton *>("m_btnOK")->isHidden());
        QVERIFY(!dlg.findChild<QTextWatermarkWgt *>()->isHidden());
        QVERIFY(dlg.findChild<QImageWatermarkWgt *>()->isHidden());

        // Back in the small layout the gesture window must lie on the view again: the dialog's
        // client origin plus the view's place in it. It is 309 high, 11 px more than the preview.
        QTRY_COMPARE(serverWindow(dlg.gestureWindow()).rect,
                     QRect(serverWindow(&dlg).rect.topLeft() + view->pos(), QSize(530, 309)));
        QVERIFY(serverWindow(dlg.gestureWindow()).stackIndex > serverWindow(&dlg).stackIndex);

        // With the small layout back, Esc on the dialog itself rejects it.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Three dialogs run one after the other on the same design, and each block relies on what the
    // one before left. The scopes destroy each dialog before the design is checked.
    void okStoresCancelLeaves()
    {
        WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
        {
            QWatermarkDlgEx dlg;
            dlg.show();
            dlg.findChild<QTextWatermarkWgt *>()->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Kept?");
            dlg.findChild<QGMRadioButton *>("m_rbLight")->click();
            QTest::mouseClick(dlg.findChild<QGMBaseButton *>("m_btnCancel"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        QVERIFY(design->text.text.isEmpty());
        QCOMPARE(design->previewBackground, 0);
        {
            QWatermarkDlgEx dlg;
            dlg.show();
            dlg.findChild<QTextWatermarkWgt *>()->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Kept");
            dlg.findChild<QImageWatermarkWgt *>()->setImageFile(picture("ok.png", QSize(40, 30)));
            dlg.findChild<QGMRadioButton *>("m_rbDark")->click();
            QTest::mouseClick(dlg.findChild<QGMBaseButton *>("m_btnOK"), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(design->text.text, QStringLiteral("Kept"));
        // Measured by the page from the text, so a stored design carries the size of its box too.
        QVERIFY(design->text.textWidth > 0);
        QCOMPARE(design->image.imageWidth, 40);
        QCOMPARE(design->previewBackground, 2);
        {
            QWatermarkDlgEx dlg; // opens on what was stored
            QVERIFY(dlg.findChild<QGMRadioButton *>("m_rbDark")->isChecked());
            QCOMPARE(dlg.findChild<QWatermarkViewWgt *>()->backgroundMode(), 2);
            QCOMPARE(dlg.findChild<QTextWatermarkWgt *>()->findChild<QGMTextEdit *>("m_teText")->textEdit()->toPlainText(),
                     QStringLiteral("Kept"));
            QTest::mouseClick(dlg.findChild<QGMBaseButton *>("m_btnRemove"), Qt::LeftButton);
            // Remove all empties the pages' items at once and puts the image scale back to 100.
            // The running design is checked only after OK.
            QVERIFY(dlg.findChild<QTextWatermarkWgt *>()->item()->text.isEmpty());
            QVERIFY(dlg.findChild<QImageWatermarkWgt *>()->item()->imagePath.isEmpty());
            QCOMPARE(dlg.findChild<QImageWatermarkWgt *>()->item()->sizePercent, 100.0);
            dlg.findChild<QGMBaseButton *>("m_btnOK")->click();
        }
        QVERIFY(design->text.text.isEmpty());
        QVERIFY(design->image.imagePath.isEmpty());
    }

    void screenshotTextAndRotatedImage()
    {
        WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
        design->previewBackground = 2;
        QWatermarkDlgEx dlg;
        dlg.move(200, 150); // placed by its opener, as the main window centres it
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *text = dlg.findChild<QTextWatermarkWgt *>();
        text->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Quiet take");
        text->item()->color = QColor(255, 255, 255);
        text->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(0)->click();
        auto *image = dlg.findChild<QImageWatermarkWgt *>();
        QVERIFY(image->setImageFile(picture("logo.png", QSize(240, 120))));
        image->findChild<QGMSpinBox *>("m_sbRotate")->setValue(30);
        image->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(4)->click();
        auto *view = dlg.findChild<QWatermarkViewWgt *>();
        // Gives the 50 ms redraw time to draw the last changes before the picture is taken.
        QTest::qWait(200);
        // grab() renders the dialog with its child widgets. The handles are in a window of their
        // own and do not appear in the picture.
        const QImage shot = dlg.grab().toImage();
        // Saved beside the test program, because the temporary directory is deleted at the end of
        // the run.
        const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("watermark_editor.png");
        QVERIFY(shot.save(out));
        qInfo("screenshot: %s", qPrintable(out));
        // Yellow of the turned picture near the centre, white text at the top left, black ground elsewhere.
        const QImage preview = view->previewImage();
        int yellow = 0;
        // A square of 100 x 100 px around the preview's centre (265, 149). The limit on blue keeps
        // white text from counting as yellow.
        for (int y = 99; y < 199; ++y)
            for (int x = 215; x < 315; ++x)
                yellow += qRed(preview.pixel(x, y)) > 200 && qGreen(preview.pixel(x, y)) > 200 && qBlue(preview.pixel(x, y)) < 80;
        QVERIFY(yellow > 100);
        QVERIFY(brightBox(preview.copy(0, 0, 200, 60)).isValid());
        // A point near the top right corner, away from both items, must show the bare ground.
        QCOMPARE(preview.pixelColor(520, 10).rgb(), QColor(Qt::black).rgb());
    }
};

int main(int argc, char **argv)
{
    // Declared before the application and so destroyed after it, which keeps the display there for
    // as long as Qt uses it. The screen has the size that the full screen test expects.
    XSession x;
    x.screen = QStringLiteral("1920x1080x24");
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // Qt picks its platform plugin when QApplication is constructed, so this and the running X
    // server must come first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestWatermarkEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watermarkeditor.moc"
