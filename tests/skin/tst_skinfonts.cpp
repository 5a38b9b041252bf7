// The fonts installed with the programs: the recorder's two files are Tahoma regular and bold for Qt, and the
// engine's text renderer sets texts in the same files, falling back to TDefault.dat for other scripts.
#include "platform/vidloom/vidloom.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kW = 480, kH = 120;
const QString kInstall = QStringLiteral(CB_INSTALL_DIR);

// The text as the engine renders it, white on the black canvas, as a grey picture.
QImage engineText(const char *family, const QString &text)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, kW, kH);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle node = vlCompVideoNode(c, 0);
    vlTextSetFontFamily(node, family);
    vlTextSetSize(node, 48);
    vlTextSetColor(node, 0xffffffffu);
    vlTextSetPosition(node, 0.5, 0.5); // the line is centred on its point
    vlTextSetText(node, text.toUtf8().constData(), nullptr);
    vl_handle f = vlCompRenderFrame(c, 0);
    QImage out(kW, kH, QImage::Format_Grayscale8);
    const auto *base = static_cast<const uint8_t *>(vlFramePlaneData(f, 0));
    const int stride = vlFramePlaneStride(f, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out.scanLine(y)[x] = base[y * stride + x * 4 + 1];
    vlFrameRelease(f);
    vlPlayerRelease(c);
    return out;
}

QImage qtText(const QString &family, bool bold, const QString &text)
{
    QImage out(kW, kH, QImage::Format_Grayscale8);
    out.fill(0);
    QPainter p(&out);
    QFont font(family);
    font.setPixelSize(48);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kW, kH), Qt::AlignCenter, text);
    return out;
}

QRect inkBox(const QImage &img)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.constScanLine(y)[x] > 96) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Overlap of the two inks once each is cut to its box and scaled to the same size: the same face gives the
// same shapes whatever size each renderer picked.
double likeness(const QImage &a, const QImage &b)
{
    const QRect ra = inkBox(a), rb = inkBox(b);
    if (ra.isEmpty() || rb.isEmpty())
        return 0;
    const QSize s(200, 50);
    const QImage ca = a.copy(ra).scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage cb = b.copy(rb).scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int both = 0, either = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const bool ia = ca.constScanLine(y)[x] > 96, ib = cb.constScanLine(y)[x] > 96;
            both += ia && ib;
            either += ia || ib;
        }
    // The aspect of the boxes tells narrow faces from wide ones.
    const double aspect = std::min(double(ra.width()) / ra.height(), double(rb.width()) / rb.height())
                        / std::max(double(ra.width()) / ra.height(), double(rb.width()) / rb.height());
    return either ? aspect * both / either : 0;
}

} // namespace

class TestSkinFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recorderFontsAreTahomaRegularAndBold();
    void engineSetsTahomaInTheInstalledFont();
    void engineFallsBackToTDefaultForOtherScripts();

private:
    QString m_dejavu;
};

void TestSkinFonts::initTestCase()
{
    vlEngineInit(-1);
    QVERIFY(vlEngineSetFontFolder(CB_INSTALL_DIR) == 1);
    QVERIFY(QFile::exists(kInstall + "/TDefault.dat"));
    QVERIFY(QFile::exists(kInstall + "/TDefault.LICENSE.txt"));
    QVERIFY(QFile::exists(kInstall + "/recorder_res/TDefault.LICENSE.txt"));
    const int id = QFontDatabase::addApplicationFont(kInstall + "/TDefault.dat");
    QVERIFY(id >= 0);
    m_dejavu = QFontDatabase::applicationFontFamilies(id).value(0);
}

void TestSkinFonts::recorderFontsAreTahomaRegularAndBold()
{
    QFontDatabase db;
    for (const char *file : {"/recorder_res/TDefault.dat", "/recorder_res/TBDefault.dat"}) {
        const int id = QFontDatabase::addApplicationFont(kInstall + file);
        QVERIFY2(id >= 0, file);
        QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{"Tahoma"});
    }
    QVERIFY(db.styles("Tahoma").contains("Regular"));
    QVERIFY(db.styles("Tahoma").contains("Bold"));
    QVERIFY(db.bold("Tahoma", "Bold"));
    const QFont bold = db.font("Tahoma", "Bold", 12);
    QCOMPARE(QFontInfo(bold).family(), QString("Tahoma"));
}

void TestSkinFonts::engineSetsTahomaInTheInstalledFont()
{
    QFontDatabase::addApplicationFont(kInstall + "/recorder_res/TDefault.dat");
    const QString text = QStringLiteral("Hamburgefonstiv 1234");
    const QImage engine = engineText("Tahoma", text);
    QVERIFY(!inkBox(engine).isEmpty());
    const double tahoma = likeness(engine, qtText("Tahoma", false, text));
    const double dejavu = likeness(engine, qtText(m_dejavu, false, text));
    qInfo("likeness to Tahoma %.2f, to %s %.2f", tahoma, qPrintable(m_dejavu), dejavu);
    QVERIFY2(tahoma > 0.7, qPrintable(QString::number(tahoma)));
    QVERIFY(tahoma > dejavu + 0.1);
}

void TestSkinFonts::engineFallsBackToTDefaultForOtherScripts()
{
    // A family no font provides: Latin, Greek and Cyrillic all come out of TDefault.dat (DejaVu Sans), and they
    // look like Qt's rendering of that file.
    for (const QString &text : {QStringLiteral("Quick brown fox"), QStringLiteral("Γράμματα αβγδ"),
                                QStringLiteral("Съешь же ещё")}) {
        const QImage engine = engineText("Arial Unicode MS", text);
        QVERIFY2(inkBox(engine).width() > 100, qPrintable(text));
        const double like = likeness(engine, qtText(m_dejavu, false, text));
        QVERIFY2(like > 0.7, qPrintable(QString("%1: %2").arg(text).arg(like)));
    }
}

int main(int argc, char **argv)
{
    // Only the installed fonts count: fontconfig is pointed at a configuration that lists no folder, so a font
    // found on the system cannot stand in for them.
    QTemporaryDir conf;
    QFile f(conf.filePath("fonts.conf"));
    if (!f.open(QIODevice::WriteOnly) || f.write("<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>"
                                                 + conf.filePath("cache").toUtf8() + "</cachedir>\n</fontconfig>\n") < 0)
        return 1;
    f.close();
    qputenv("FONTCONFIG_FILE", conf.filePath("fonts.conf").toUtf8());
    QGuiApplication app(argc, argv);
    TestSkinFonts t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_skinfonts.moc"
