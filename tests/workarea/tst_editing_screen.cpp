// The installed editor started as the README does, under Xvfb with openbox: the editing screen it shows after
// loading, grabbed from the X server and checked by its pixels.

#include "tests/editor/ProgramDriver.h"
#include "tests/editor/XSession.h"

#include <algorithm>

#include <QApplication>
#include <QMap>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The X server's window of that title and size, as "0x... " lines of xwininfo; empty when there is none.
QByteArray windowLine(const QString &title, const QByteArray &size)
{
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(10000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.contains("\"" + title.toUtf8() + "\":") && line.contains(size))
            return line.trimmed();
    return QByteArray();
}

// The columns of a row whose pixel has exactly the colour.
QList<int> columnsOf(const QImage &image, int y, const QColor &colour, int from, int to)
{
    QList<int> columns;
    for (int x = from; x < to; ++x)
        if (image.pixelColor(x, y) == colour)
            columns << x;
    return columns;
}

} // namespace

class TestEditingScreen : public QObject
{
    Q_OBJECT

    QProcess m_program;
    QImage m_grab;
    WId m_window = 0;

private slots:
    void initTestCase()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("CB_SKIP_SETUP", "1");
        env.insert("CB_BUILD_DIR", CB_BINARY_DIR);
        program::prepareBrowserEnvironment(env);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(CB_SOURCE_DIR "/scripts/cutbench.sh"), QStringList());
        QVERIFY(m_program.waitForStarted(10000));

        QByteArray line;
        QTRY_VERIFY_WITH_TIMEOUT(!(line = windowLine("Quorvel Cutbench", "1282x802")).isEmpty(), 90000);
        const WId id = line.left(line.indexOf(' ')).toULongLong(nullptr, 16);
        m_window = id;
        // The message centre it offers at this first start is closed, as a user does, and so is the guide.
        QVERIFY(program::closeMessageCenter());
        QVERIFY(program::closeGuide());
        // Painted once the timeline's ruler has its dark band under the tool bar.
        QTRY_VERIFY_WITH_TIMEOUT((m_grab = QGuiApplication::primaryScreen()->grabWindow(id).toImage()).size()
                                         == QSize(1282, 802)
                                     && m_grab.pixelColor(640, 31) == QColor(24, 24, 24)
                                     && m_grab.pixelColor(1, 32) != QColor(0, 0, 0),
                                 60000);
        // Give the first layout pass time to settle, then grab again.
        QTest::qWait(1500);
        m_grab = QGuiApplication::primaryScreen()->grabWindow(id).toImage().convertToFormat(QImage::Format_RGB32);
        m_grab.save(QStringLiteral("/tmp/cutbench_editing_screen.png"));
    }

    // Screen coordinates: the work area starts at (1, 32) inside the 1-px frame, under the title band.
    void libraryPaneIs450Wide()
    {
        // Beside the control bar: the library's background to x 450, the 2-px handle, then the bar.
        const QColor handle(24, 24, 24);
        QCOMPARE(columnsOf(m_grab, 440, handle, 300, 470), (QList<int>{451, 452}));
        QCOMPARE(m_grab.pixelColor(450, 440), QColor(36, 36, 36));
        QCOMPARE(m_grab.pixelColor(453, 440), QColor(40, 40, 40));
    }

    void previewWithControlBarBesideTheAttributePanel()
    {
        // The attribute panel: its edge line at x 996, its background to the frame (x 996 to 1280 is 285 px).
        const QColor panel(36, 36, 36);
        const QColor line(24, 24, 24);
        QCOMPARE(m_grab.pixelColor(996, 450), line);
        QCOMPARE(m_grab.pixelColor(997, 450), panel);
        QCOMPARE(m_grab.pixelColor(1280, 450), panel);
        QCOMPARE(m_grab.pixelColor(995, 450), QColor(40, 40, 40));
        // The preview's control bar: 85 px (y 386 to 470) under the picture area, down to the splitter handle.
        const QColor bar(40, 40, 40);
        QCOMPARE(m_grab.pixelColor(600, 385), line);
        QCOMPARE(m_grab.pixelColor(600, 386), bar);
        QCOMPARE(m_grab.pixelColor(600, 470), bar);
        QCOMPARE(m_grab.pixelColor(600, 471), line);
        // Its buttons stand out from it.
        QSet<QRgb> colours;
        for (int x = 470; x < 990; ++x)
            colours.insert(m_grab.pixel(x, 448));
        QVERIFY(colours.size() > 4);
        // The picture area above is black.
        QCOMPARE(m_grab.pixelColor(700, 200), QColor(0, 0, 0));
    }

    void toolBarOverTheTimeline()
    {
        const QColor handle(24, 24, 24);
        int top = -1;
        for (int y = 353; y < 760 && top < 0; ++y)
            if (m_grab.pixelColor(100, y) == handle && m_grab.pixelColor(1200, y) == handle
                && m_grab.pixelColor(640, y) == handle && m_grab.pixelColor(640, y + 1) == handle)
                top = y + 2;
        QVERIFY(top > 32 + 320);
        // Tool bar: 40 rows, its own background down to its bottom line.
        const QColor toolBar = m_grab.pixelColor(700, top);
        for (int y = top; y < top + 39; ++y)
            QCOMPARE(m_grab.pixelColor(700, y), toolBar);
        QCOMPARE(m_grab.pixelColor(700, top + 39), handle);
        // Ruler: 38 rows of its band, then the track rows.
        const int rulerTop = top + 40;
        const QColor ruler = m_grab.pixelColor(700, rulerTop);
        QVERIFY(ruler != toolBar);
        for (int y = rulerTop; y < rulerTop + 37; ++y)
            QCOMPARE(m_grab.pixelColor(700, y), ruler);
        QVERIFY(m_grab.pixelColor(700, rulerTop + 38) != ruler);
        // Track headers: 128 px from the frame, the column ending in its separator line at x 128, where the
        // play head (at 0) begins.
        for (int y = rulerTop + 45; y < rulerTop + 200; y += 10) {
            QCOMPARE(m_grab.pixelColor(128, y), handle);
            QVERIFY(m_grab.pixelColor(127, y) != handle);
            QCOMPARE(m_grab.pixelColor(129, y), QColor(215, 0, 0));
        }
    }

    // The on-canvas handles live in a frameless window of their own, shown over the picture area.
    void canvasOverlayOverThePicture()
    {
        const auto geometry = [](const QByteArray &id) {
            QProcess p;
            p.start("xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(id)});
            p.waitForFinished(10000);
            QMap<QByteArray, int> v;
            for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
                if (line.contains('='))
                    v[line.left(line.indexOf('='))] = line.mid(line.indexOf('=') + 1).toInt();
            return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
        };
        const auto describe = [](const QList<QRect> &rects) {
            QStringList texts;
            for (const QRect &r : rects)
                texts << QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
            return texts.join(QLatin1Char(' '));
        };
        const QRect main = geometry(QByteArray::number(qulonglong(m_window)));
        QVERIFY(main.width() == 1282);
        // Beside the library pane, above the control bar, left of the attribute panel.
        const QRect picture(main.x() + 453, main.y() + 32, 543, 354);
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(m_program.processId())});
        search.waitForFinished(10000);
        QList<QRect> shown;
        for (const QByteArray &id : search.readAllStandardOutput().split('\n'))
            if (!id.trimmed().isEmpty())
                shown << geometry(id.trimmed());
        QVERIFY2(std::any_of(shown.begin(), shown.end(),
                             [&](const QRect &r) { return picture.contains(r) && r.width() > 400 && r.height() > 200; }),
                 qPrintable(describe(shown) + QStringLiteral(" in ") + describe({main})));
    }

    // The desktop's file-type entries are written beside the start-up: they are there while the window is up.
    void fileTypesRegistered()
    {
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        QFile desktop(data + "/applications/quorvel-cutbench.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(desktop.exists(), 30000);
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        QVERIFY(desktop.readAll().contains("MimeType=application/x-qvproj;application/x-qvpkg;"));
        QVERIFY(QFile::exists(data + "/mime/packages/quorvel-cutbench.xml"));
        if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + "/mime/mime.cache"), 30000);
    }

    void cleanupTestCase()
    {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folders;
    usePrivateHome(folders);
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestEditingScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editing_screen.moc"
