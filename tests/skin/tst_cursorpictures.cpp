// The recorder's cursor-effect pictures in the installation folder: every numbered picture with the size the
// recorder draws it at, highlights translucent and centred on the hot spot, click marks distinct and lopsided
// enough that their turn shows, and the generator giving the same bytes on every run without rewriting files.
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const QString kRes = QStringLiteral(CB_INSTALL_DIR "/recorder_res");

QString picturePath(const QString &root, const char *folder, int number)
{
    return root + QStringLiteral("/Cursor/%1/%2.png").arg(QLatin1String(folder)).arg(number);
}

QImage installed(const char *folder, int number)
{
    return QImage(picturePath(kRes, folder, number)).convertToFormat(QImage::Format_ARGB32);
}

int alphaAt(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y));
}

// Pixels of a whose alpha differs from b's by more than a quarter, over the pixels either one covers.
double alphaChange(const QImage &a, const QImage &b)
{
    int changed = 0, covered = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int pa = alphaAt(a, x, y), pb = alphaAt(b, x, y);
            covered += (pa > 64 || pb > 64);
            changed += std::abs(pa - pb) > 64;
        }
    return covered ? double(changed) / covered : 0;
}

QImage turned(const QImage &img, qreal degrees)
{
    QImage out(img.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(img.width() / 2.0, img.height() / 2.0);
    p.rotate(degrees);
    p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    return out;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCursorPictures : public QObject
{
    Q_OBJECT

private slots:
    void everyPictureIsInstalledWithItsSize_data();
    void everyPictureIsInstalledWithItsSize();
    void ringHighlightsAreTranslucentAndCentred_data();
    void ringHighlightsAreTranslucentAndCentred();
    void pointerHighlightsLieInTheButtonCut_data();
    void pointerHighlightsLieInTheButtonCut();
    void clickMarksDifferAndShowTheirTurn();
    void rerunsGiveTheSameBytesAndRewriteNothing();
};

void TestCursorPictures::everyPictureIsInstalledWithItsSize_data()
{
    // A highlight is drawn at up to 48 px x 1.5 (largest effect size), a click mark grows to 120 px.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("side");
    for (int n = 1; n <= 8; ++n) {
        QTest::addRow("highlight %d", n) << "Hightlight" << n << 72;
        QTest::addRow("click %d", n) << "Click" << n << 120;
    }
}

void TestCursorPictures::everyPictureIsInstalledWithItsSize()
{
    QFETCH(QString, folder);
    QFETCH(int, number);
    QFETCH(int, side);
    QImageReader reader(picturePath(kRes, folder.toLatin1().constData(), number));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage img = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(side, side));
    // Drawn, and nothing reaches the corners: turned or scaled, it never shows a square edge.
    int covered = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
            if (alphaAt(img, x, y) > 0) {
                ++covered;
                QVERIFY2(d <= side / 2.0 - 1, qPrintable(QString("pixel at %1,%2").arg(x).arg(y)));
            }
        }
    QVERIFY(covered > side * side / 40);
}

void TestCursorPictures::ringHighlightsAreTranslucentAndCentred_data()
{
    QTest::addColumn<int>("number");
    for (int n : {1, 2, 3, 4, 8})
        QTest::addRow("highlight %d", n) << n;
}

void TestCursorPictures::ringHighlightsAreTranslucentAndCentred()
{
    QFETCH(int, number);
    const QImage img = installed("Hightlight", number);
    const int c = img.width() / 2;
    // Along the four rays from the hot spot: the strongest alpha at the same radius (a ring around the
    // pointer), stronger than the middle, and never opaque (the screen shows through).
    int radius[4] = {0, 0, 0, 0}, peak[4] = {0, 0, 0, 0};
    const QPoint step[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int ray = 0; ray < 4; ++ray)
        for (int r = 0; r < c; ++r) {
            const int a = alphaAt(img, c + step[ray].x() * r, c + step[ray].y() * r);
            if (a > peak[ray]) {
                peak[ray] = a;
                radius[ray] = r;
            }
        }
    for (int ray = 0; ray < 4; ++ray) {
        QVERIFY2(std::abs(radius[ray] - radius[0]) <= 2, qPrintable(QString("ray %1 peaks at %2, not %3")
                                                                      .arg(ray).arg(radius[ray]).arg(radius[0])));
        QVERIFY(peak[ray] >= 120 && peak[ray] < 255);
    }
    QVERIFY(radius[0] >= 20);
    QVERIFY(alphaAt(img, c, c) < peak[0] / 2);
}

void TestCursorPictures::pointerHighlightsLieInTheButtonCut_data()
{
    QTest::addColumn<int>("number");
    for (int n : {5, 6, 7})
        QTest::addRow("highlight %d", n) << n;
}

void TestCursorPictures::pointerHighlightsLieInTheButtonCut()
{
    // The picture buttons and the picker show these from 40 % to 100 % of each side: the glow around the
    // pointer, whose tip is the hot spot in the middle and whose body lies to the lower right.
    QFETCH(int, number);
    const QImage img = installed("Hightlight", number);
    const int c = img.width() / 2;
    const QRect cut(int(img.width() * 0.4), int(img.height() * 0.4), int(img.width() * 0.6),
                    int(img.height() * 0.6));
    qint64 inside = 0, all = 0;
    int strongest = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = alphaAt(img, x, y);
            all += a;
            inside += cut.contains(x, y) ? a : 0;
            strongest = qMax(strongest, a);
        }
    QVERIFY(all > 0);
    QVERIFY2(inside == all, qPrintable(QString("%1 of %2 inside").arg(inside).arg(all)));
    QVERIFY(strongest < 255);
    QVERIFY(alphaAt(img, c + 1, c + 2) > 100);   // at the tip
    QVERIFY(alphaAt(img, c + 8, c + 20) > 100);  // the body
    QCOMPARE(alphaAt(img, c - 8, c), 0);         // nothing left of the tip
    QCOMPARE(alphaAt(img, c + 20, c + 2), 0);    // the arrow's slanted edge, not a disc
}

void TestCursorPictures::clickMarksDifferAndShowTheirTurn()
{
    QVector<QImage> marks;
    for (int n = 1; n <= 8; ++n)
        marks << installed("Click", n);
    for (int i = 0; i < marks.size(); ++i) {
        // The recorder turns a mark one round a second while the button is held: a mark that looked the same
        // 20 degrees on would seem to stand still.
        const double change = alphaChange(marks[i], turned(marks[i], 20));
        QVERIFY2(change > 0.15, qPrintable(QString("click %1 changes %2 when turned").arg(i + 1).arg(change)));
        for (int j = 0; j < i; ++j)
            QVERIFY2(alphaChange(marks[i], marks[j]) > 0.2, qPrintable(QString("click %1 ~ %2").arg(i + 1).arg(j + 1)));
        // Solid colour with a dark edge: readable on light and dark screens alike.
        int solid = 0, dark = 0;
        for (int y = 0; y < marks[i].height(); ++y)
            for (int x = 0; x < marks[i].width(); ++x) {
                const QRgb px = marks[i].pixel(x, y);
                if (qAlpha(px) < 255)
                    continue;
                ++solid;
                dark += qGray(px) < 60;
            }
        QVERIFY(solid > 400);
        QVERIFY(dark < solid / 2);
    }
}

void TestCursorPictures::rerunsGiveTheSameBytesAndRewriteNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto run = [&] {
        QProcess gen;
        gen.start(QStringLiteral(CURSORGEN_PATH), {dir.path()});
        return gen.waitForFinished(60000) && gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0;
    };
    QVERIFY(run());
    const QString res = dir.path() + QStringLiteral("/recorder_res");
    const QDateTime old = QDateTime::fromSecsSinceEpoch(946684800, Qt::UTC);
    QStringList files;
    QDirIterator it(res, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(res.size());
    QCOMPARE(files.size(), 16);
    for (const QString &file : files) {
        // The build's run and this one match byte for byte.
        QCOMPARE(bytesOf(res + file), bytesOf(kRes + file));
        QFile f(res + file);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A damaged picture is drawn again; the others keep their time stamps.
    const QString damaged = res + QStringLiteral("/Cursor/Click/3.png");
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    QVERIFY(run());
    QCOMPARE(bytesOf(damaged), bytesOf(kRes + QStringLiteral("/Cursor/Click/3.png")));
    for (const QString &file : files)
        if (res + file != damaged)
            QCOMPARE(QFileInfo(res + file).lastModified().toUTC(), old);
}

QTEST_MAIN(TestCursorPictures)
#include "tst_cursorpictures.moc"
