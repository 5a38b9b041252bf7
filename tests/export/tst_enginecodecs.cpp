// Codec identifiers, container names, frame-rate fractions and bit-rate factors given to the engine.
#include "export/EngineCodecs.h"

#include <QtTest>

class TestEngineCodecs : public QObject
{
    Q_OBJECT

private slots:
    void codecIds_data();
    void codecIds();
    void containers_data();
    void containers();
    void frameRates_data();
    void frameRates();
    void bitRateFactors();
};

// Codes are matched whole and with their case, and 0 means unknown: "h264", the empty text and the
// prefix "H26" all give 0, while several codes may share one identifier.
void TestEngineCodecs::codecIds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("id");
    QTest::newRow("H264") << "H264" << 28;
    QTest::newRow("lower-case h264 is unknown") << "h264" << 0;
    QTest::newRow("OGG") << "OGG" << 86021;
    QTest::newRow("VBIS shares Vorbis") << "VBIS" << 86021;
    QTest::newRow("DV50") << "DV50" << 25;
    QTest::newRow("DV60") << "DV60" << 25;
    QTest::newRow("HMP2") << "HMP2" << 2;
    QTest::newRow("mp2v") << "mp2v" << 2;
    QTest::newRow("PCM") << "PCM" << 65536;
    QTest::newRow("APE") << "APE" << 65536;
    // The bytes 48 32 36 35 are the letters H, 2, 6 and 5, first letter highest. In decimal this
    // is 1211250229, the key used by the encoder table of the catalogue test.
    QTest::newRow("H265 is its four bytes") << "H265" << 0x48323635;
    QTest::newRow("Xvid") << "Xvid" << 1145656920;
    QTest::newRow("OGV") << "OGV" << 31;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("prefix of a code") << "H26" << 0;
}

void TestEngineCodecs::codecIds()
{
    QFETCH(QString, code);
    QFETCH(int, id);
    QCOMPARE(engineCodecId(code.toStdString()), id);
}

// The video codec matters for "mpg" here: "mp1v" gives "mpeg", while "mp2v" or no codec gives
// "vob". An extension without a rule comes back unchanged, as "MKV" does.
void TestEngineCodecs::containers_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("container");
    QTest::newRow("m4a") << "m4a" << "" << "mp4";
    QTest::newRow("m4r") << "m4r" << "" << "mp4";
    QTest::newRow("wma") << "wma" << "" << "asf";
    QTest::newRow("mka") << "mka" << "" << "matroska";
    QTest::newRow("mpg without codec") << "mpg" << "" << "vob";
    QTest::newRow("mpg with MPEG-2") << "mpg" << "mp2v" << "vob";
    QTest::newRow("mpg with MPEG-1") << "mpg" << "mp1v" << "mpeg";
    QTest::newRow("trp") << "trp" << "" << "mpegts";
    QTest::newRow("DivX") << "DivX" << "" << "avi";
    QTest::newRow("ogv") << "ogv" << "" << "ogg";
    QTest::newRow("WebM") << "WebM" << "" << "webm";
    QTest::newRow("aac") << "aac" << "" << "adts";
    QTest::newRow("alac") << "alac" << "" << "mov";
    QTest::newRow("avi") << "avi" << "" << "avi";
    QTest::newRow("mov") << "mov" << "" << "mov";
    QTest::newRow("case matters") << "MKV" << "" << "MKV";
}

void TestEngineCodecs::containers()
{
    QFETCH(QString, ext);
    QFETCH(QString, videoCodec);
    QFETCH(QString, container);
    QCOMPARE(QString::fromStdString(containerFormatName(ext.toStdString(), videoCodec.toStdString())), container);
}

// Rates close to the 1001-based ones become exact fractions, as 30000/1001 is about 29.97. Others
// get a whole rate over 1: 23.99 gives 24, but 23.5 and 12.5 give 23 and 12, so a half does not go
// up.
void TestEngineCodecs::frameRates_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::newRow("29.97") << 29.97 << 30000 << 1001;
    QTest::newRow("23.976") << 23.976 << 24000 << 1001;
    QTest::newRow("59.94") << 59.94 << 60000 << 1001;
    QTest::newRow("30") << 30.0 << 30 << 1;
    QTest::newRow("23.5 is outside") << 23.5 << 23 << 1;
    QTest::newRow("23.99 is outside") << 23.99 << 24 << 1;
    QTest::newRow("59.99 is outside") << 59.99 << 60 << 1;
    QTest::newRow("24.999") << 24.999 << 25 << 1;
    QTest::newRow("12.5") << 12.5 << 12 << 1;
}

void TestEngineCodecs::frameRates()
{
    QFETCH(double, rate);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    // Both start at -1, which no row expects, so an output the function failed to set would show.
    int n = -1, d = -1;
    frameRateToRational(rate, n, d);
    QCOMPARE(n, numerator);
    QCOMPARE(d, denominator);
}

// The codes pass through engineCodecId first, so a code of the first loop that became unknown
// would get 1.5 and fail. The second loop can't show that, because the unknown identifier 0 has
// the factor 1.5 as well.
void TestEngineCodecs::bitRateFactors()
{
    for (const char *code : {"H264", "vc-1", "VP8", "VP9", "H265"})
        QCOMPARE(codecBitRateFactor(engineCodecId(code)), 1.0);
    for (const char *code : {"MP4V", "MJPG", "WMV2", "mp2v", "AAC"})
        QCOMPARE(codecBitRateFactor(engineCodecId(code)), 1.5);
    QCOMPARE(codecBitRateFactor(0), 1.5);
}

QTEST_GUILESS_MAIN(TestEngineCodecs)
#include "tst_enginecodecs.moc"
