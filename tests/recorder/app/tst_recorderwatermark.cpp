// The watermark editor as the recorder's main window opens it, on a real desktop (Xvfb with openbox and a
// compositing manager): the button's on/off face at start-up and after each answer, the webcam overlay put
// away meanwhile, and the handle window lying over the preview where the window manager put the editor.

#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"
#include "recorder/app/MainWindow.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QImageWatermarkWgt.h"
#include "recorder/watermark/QTextWatermarkWgt.h"
#include "recorder/watermark/QWatermarkDlgEx.h"
#include "recorder/watermark/QWatermarkViewWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include "../settings/RecorderTestHome.h"
#include "tests/vidloom/PulseServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>

#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;

namespace {

QString shotsFolder() { return QStringLiteral(CB_BINARY_DIR "/recorder-shots"); }

// A blue picture with a green band down its left third, so that a turn shows.
QString writePicture(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 255));
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 3, size.height(), QColor(0, 200, 0));
    p.end();
    image.save(path);
    return path;
}

// Where the X server really shows a window's client area (not where Qt believes it is).
QRect serverRect(QWidget *window)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return QRect();
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    QRect rect;
    const Window id = Window(window->winId());
    if (XGetWindowAttributes(dpy, id, &attributes)
        && XTranslateCoordinates(dpy, id, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        rect = QRect(x, y, attributes.width, attributes.height);
    XCloseDisplay(dpy);
    return rect;
}

// What a button paints, without any window background.
QImage face(QWidget *button)
{
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The face a button shows for a state-image file.
QImage buttonFace(const QString &file, QSize size)
{
    QGMBaseButton button;
    button.resize(size);
    button.setStateImageFile(recorderResDir() + file, 0);
    return face(&button);
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(image.pixel(x, y));
    return n;
}

void setDesign(bool text, bool picture, const QString &picturePath)
{
    WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
    design->text.reset();
    design->image.reset();
    if (text)
        design->text.text = QStringLiteral("Stored");
    if (picture) {
        design->image.imagePath = picturePath;
        design->image.imageWidth = 60;
        design->image.imageHeight = 40;
    }
}

} // namespace

class RecorderWatermarkTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
    QString m_picture;

    QImage onFace() const { return buttonFace("/image/btn_watermark_on.png", m_window->watermarkButton()->size()); }
    QImage offFace() const { return buttonFace("/image/btn_watermark_off.png", m_window->watermarkButton()->size()); }
    QImage shownFace() const { return face(m_window->watermarkButton()); }

    // Opens the editor through the main window's watermark button and hands it, shown, to act; act answers it.
    bool runEditor(const std::function<void(QWatermarkDlgEx *)> &act)
    {
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QWatermarkDlgEx *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll.stop();
            seen = true;
            act(dlg);
            if (dlg->isVisible()) // an answer the act did not give: leave without saving
                dlg->reject();
        });
        poll.start(20);
        m_window->watermarkButton()->click();
        return seen;
    }

private slots:
    void initTestCase()
    {
        m_picture = writePicture(m_home.filePath("logo.png"), QSize(240, 120));
        RecorderSettings::getInstance()->outputPaths->videoFolder = m_home.filePath("out/");
        setDesign(true, false, QString()); // a design that draws something before the window exists
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() { delete m_window; }

    void buttonAtStartUp()
    {
        QVERIFY(onFace() != offFace());
        QCOMPARE(shownFace(), onFace());
        // The main window shows no watermark button; its slot is reached by the program's other paths.
        QVERIFY(m_window->watermarkButton()->isHidden());
    }

    void editorAnswers_data()
    {
        QTest::addColumn<bool>("textBefore");
        QTest::addColumn<bool>("pictureBefore");
        QTest::addColumn<QString>("action"); // "text", "picture", "remove" or "" (nothing)
        QTest::addColumn<QString>("answer"); // object name of the button that closes the editor
        QTest::addColumn<bool>("textAfter");
        QTest::addColumn<bool>("pictureAfter");
        QTest::newRow("text only, OK") << false << false << "text" << "m_btnOK" << true << false;
        QTest::newRow("picture only, OK") << false << false << "picture" << "m_btnOK" << false << true;
        QTest::newRow("text typed, Cancel") << false << false << "text" << "m_btnCancel" << false << false;
        QTest::newRow("Remove all, OK") << true << true << "remove" << "m_btnOK" << false << false;
        QTest::newRow("Remove all, Cancel") << true << true << "remove" << "m_btnCancel" << true << true;
        QTest::newRow("Remove all, closed by the frame") << true << false << "remove" << "m_btnClose" << true << false;
    }
    void editorAnswers()
    {
        QFETCH(bool, textBefore);
        QFETCH(bool, pictureBefore);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(bool, textAfter);
        QFETCH(bool, pictureAfter);
        setDesign(textBefore, pictureBefore, m_picture);
        WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
        QVERIFY(runEditor([&](QWatermarkDlgEx *dlg) {
            auto *text = dlg->findChild<QTextWatermarkWgt *>();
            auto *image = dlg->findChild<QImageWatermarkWgt *>();
            // The editor opens on the stored design.
            QCOMPARE(text->item()->text.isEmpty(), !textBefore);
            QCOMPARE(image->item()->imagePath.isEmpty(), !pictureBefore);
            if (action == QLatin1String("text"))
                text->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Typed");
            else if (action == QLatin1String("picture"))
                QVERIFY(image->setImageFile(m_picture));
            else if (action == QLatin1String("remove"))
                QTest::mouseClick(dlg->findChild<QGMBaseButton *>("m_btnRemove"), Qt::LeftButton);
            QTest::mouseClick(dlg->findChild<QGMBaseButton *>(answer), Qt::LeftButton);
        }));
        QCOMPARE(!design->text.text.isEmpty(), textAfter);
        QCOMPARE(!design->image.imagePath.isEmpty(), pictureAfter);
        if (textAfter && !textBefore)
            QCOMPARE(design->text.text, QStringLiteral("Typed"));
        QCOMPARE(shownFace(), textAfter || pictureAfter ? onFace() : offFace());
    }

    // The handle window covers the preview where the X server shows them, follows a move of the editor, and
    // its handles show over the picture; the webcam overlay is put away while the editor is up.
    void handlesOverThePreview()
    {
        setDesign(false, false, QString());
        RecorderSettings::getInstance()->watermark->previewBackground = 2;
        QWidget *webcam = m_window->webcamOverlay();
        webcam->resize(160, 120);
        webcam->show();
        QVERIFY(QTest::qWaitForWindowExposed(webcam));
        bool webcamHidden = false;
        QVERIFY(runEditor([&](QWatermarkDlgEx *dlg) {
            webcamHidden = !webcam->isVisible();
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            auto *view = dlg->findChild<QWatermarkViewWgt *>();
            QGestureEditWindow *handles = dlg->gestureWindow();
            auto *text = dlg->findChild<QTextWatermarkWgt *>();
            text->findChild<QGMTextEdit *>("m_teText")->textEdit()->setPlainText("Quiet take");
            text->item()->color = Qt::white;
            text->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(0)->click();
            auto *image = dlg->findChild<QImageWatermarkWgt *>();
            QVERIFY(image->setImageFile(m_picture));
            image->findChild<QGMSpinBox *>("m_sbRotate")->setValue(30);
            image->findChild<QNineGridsAlignmentWgt *>("m_wgtAlign")->button(4)->click();
            QTRY_COMPARE(handles->gestureManager()->selectedItems().size(), 1);

            auto previewOnScreen = [&] { return QRect(serverRect(dlg).topLeft() + view->pos(), view->size()); };
            QTRY_COMPARE(serverRect(handles), previewOnScreen());
            const QRect preview = previewOnScreen();
            // Handles (their amber rings) over the picture, and the picture itself seen through the handle window;
            // the screen is grabbed until the 50 ms redraw and the compositor's repaint have come through.
            QImage shot;
            int amber = 0, blue = 0;
            QElapsedTimer waited;
            waited.start();
            do {
                QTest::qWait(100);
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                amber = countPixels(shot, preview, [](QRgb c) {
                    return qRed(c) > 230 && qGreen(c) > 180 && qGreen(c) < 225 && qBlue(c) < 90;
                });
                blue = countPixels(shot, preview, [](QRgb c) {
                    return qRed(c) < 60 && qGreen(c) > 70 && qGreen(c) < 110 && qBlue(c) > 230;
                });
            } while ((amber <= 30 || blue <= 2000) && waited.elapsed() < 10000);
            QDir().mkpath(shotsFolder());
            QVERIFY(shot.save(shotsFolder() + "/watermark_editor_screen.png"));
            QVERIFY2(amber > 30, qPrintable(QString::number(amber)));
            QVERIFY2(blue > 2000, qPrintable(QString::number(blue)));

            // A move of the editor takes the handles along.
            dlg->move(dlg->pos() + QPoint(90, 45));
            QTRY_COMPARE(serverRect(dlg).topLeft(), preview.topLeft() - view->pos() + QPoint(90, 45));
            QTRY_COMPARE(serverRect(handles), previewOnScreen());
            QTest::mouseClick(dlg->findChild<QGMBaseButton *>("m_btnOK"), Qt::LeftButton);
        }));
        QVERIFY(webcamHidden);
        QVERIFY(webcam->isVisible());
        QCOMPARE(shownFace(), onFace());
        webcam->hide();
    }
};

int main(int argc, char **argv)
{
    // A compositing manager, so that the translucent handle window shows the preview under it.
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Compositor | RecorderDesktop::Sound))
        return 77;
    QApplication app(argc, argv);
    RecorderWatermarkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recorderwatermark.moc"
