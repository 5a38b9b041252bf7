/*
 * Checks the conversion between pixels and microseconds at a given scale, and the text helpers for
 * time labels, line limits and width-limited wrapping. The conversions and the first two helpers
 * run through tables of input and expected output, which pin down rounding and limits. The
 * wrapping tests cannot use fixed strings, since widths depend on the installed font. They measure
 * each line instead and check that no text was lost.
 */
#include "timeline/model/QTLTimelineInfo.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest>

class TestTimelineScale : public QObject
{
    Q_OBJECT
private slots:
    void posToTime_data();
    void posToTime();
    void timeToPos_data();
    void timeToPos();
    void formatTimeText_data();
    void formatTimeText();
    void elideText_data();
    void elideText();
    void wrapKeepsFittingText();
    void wrapCutsLongWord();
    void wrapBreaksBetweenWords();
};

void TestTimelineScale::posToTime_data()
{
    QTest::addColumn<double>("pps");
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("time");
    QTest::newRow("2pps x0") << 2.0 << 0 << qint64(0);
    QTest::newRow("2pps x1") << 2.0 << 1 << qint64(500000);
    QTest::newRow("2pps x3") << 2.0 << 3 << qint64(1500000);
    // The nudge is added upward here too: -1500000 becomes slightly larger, and cutting toward
    // zero then gives -1499999. Positive values are not shifted this way, so the result is not
    // symmetric around 0.
    QTest::newRow("2pps x-3 toward zero") << 2.0 << -3 << qint64(-1499999);
    QTest::newRow("10pps x1") << 10.0 << 1 << qint64(100000);
    // 1/3 * 1e6 is 333333.33..; the nudge must not lift it to the next microsecond
    QTest::newRow("3pps x1") << 3.0 << 1 << qint64(333333);
    // 0.1 * 3 * 1e6 lands a hair below 300000 in binary; the nudge brings it back
    QTest::newRow("10pps x3 nudge") << 10.0 << 3 << qint64(300000);
    QTest::newRow("0.5pps x7") << 0.5 << 7 << qint64(14000000);
}

void TestTimelineScale::posToTime()
{
    QFETCH(double, pps);
    QFETCH(int, x);
    QFETCH(qint64, time);
    QTLTimelineInfo info;
    info.setPixelsPerSecond(pps);
    QCOMPARE(info.posToTime(x), time);
}

void TestTimelineScale::timeToPos_data()
{
    QTest::addColumn<double>("pps");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("pos");
    QTest::addColumn<double>("posF");
    QTest::newRow("2pps 1.5s") << 2.0 << qint64(1500000) << 3 << 3.0;
    // Rounding adds half a pixel and cuts: 0.5 becomes 1 and 0.499998 becomes 0. For negative
    // times -0.5 gives 0 and -1.5 gives -1.
    QTest::newRow("2pps half up") << 2.0 << qint64(250000) << 1 << 0.5;
    QTest::newRow("2pps just below half") << 2.0 << qint64(249999) << 0 << 0.499998;
    QTest::newRow("2pps negative toward zero") << 2.0 << qint64(-250000) << 0 << -0.5;
    QTest::newRow("2pps -1.5 px") << 2.0 << qint64(-750000) << -1 << -1.5;
    QTest::newRow("10pps 0.1s") << 10.0 << qint64(100000) << 1 << 1.0;
    QTest::newRow("10pps 0.15s") << 10.0 << qint64(150000) << 2 << 1.5;
    QTest::newRow("100pps 1h") << 100.0 << qint64(3600000000LL) << 360000 << 360000.0;
}

void TestTimelineScale::timeToPos()
{
    QFETCH(double, pps);
    QFETCH(qint64, time);
    QFETCH(int, pos);
    QFETCH(double, posF);
    QTLTimelineInfo info;
    info.setPixelsPerSecond(pps);
    QCOMPARE(info.timeToPos(time), pos);
    // The unrounded position is compared with a tolerance, because products such as 0.249999 * 2
    // have no exact binary form.
    QVERIFY(qAbs(info.timeToPosF(time) - posF) < 1e-9);
}

void TestTimelineScale::formatTimeText_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    // Times below zero are shown as zero, and parts of a millisecond are cut, not rounded: 999
    // microseconds still read .000.
    QTest::newRow("negative") << qint64(-5) << "00:00:00.000";
    QTest::newRow("below a millisecond") << qint64(999) << "00:00:00.000";
    QTest::newRow("one millisecond") << qint64(1000) << "00:00:00.001";
    QTest::newRow("1h 2m 3.456s") << qint64(3723456000LL) << "01:02:03.456";
    QTest::newRow("last ms of a minute") << qint64(59999999) << "00:00:59.999";
    // Hours are a plain count, not a time of day. They are padded to two digits but may grow to
    // three.
    QTest::newRow("24h not wrapped") << qint64(86400000000LL) << "24:00:00.000";
    QTest::newRow("100 hours") << qint64(360000000000LL) << "100:00:00.000";
}

void TestTimelineScale::formatTimeText()
{
    QFETCH(qint64, time);
    QFETCH(QString, text);
    // The leading :: is needed, because the test method of the same name hides the free function
    // inside the class.
    QCOMPARE(::formatTimeText(time), text);
}

void TestTimelineScale::elideText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("result");
    QTest::newRow("exactly max") << "a\nb\nc\nd" << 4 << "a\nb\nc\nd";
    // The dots go on a line of their own after the lines that are kept, so a shortened text has
    // maxLines + 1 lines, here 5.
    QTest::newRow("one more") << "a\nb\nc\nd\ne" << 4 << "a\nb\nc\nd\n...";
    QTest::newRow("empty lines count") << "a\n\n\nb" << 2 << "a\n\n...";
    QTest::newRow("single line") << "abc" << 1 << "abc";
}

void TestTimelineScale::elideText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(QString, result);
    QCOMPARE(::elideText(text, maxLines), result);
}

static int lineWidth(const QFont &font, const QString &line)
{
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, line);
    // QRect::right() is left + width - 1, so the 1 has to be added back to get the width.
    return r.right() - r.left() + 1;
}

void TestTimelineScale::wrapKeepsFittingText()
{
    const QFont font;
    // The double space is deliberate: it would be lost if a fitting text were split into words and
    // joined again.
    const QString text = QStringLiteral("short  tip");
    QCOMPARE(wrapTextToWidth(text, font), text);
}

void TestTimelineScale::wrapCutsLongWord()
{
    const QFont font;
    const QString word(400, QLatin1Char('W'));
    const QString wrapped = wrapTextToWidth(word, font);
    const QStringList lines = wrapped.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 1);
    // Joining without a separator must give back the word, so the cut adds no hyphen and drops no
    // letter.
    QCOMPARE(lines.join(QString()), word);
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(lineWidth(font, lines.at(i)) <= 200, qPrintable(lines.at(i)));
        // every piece but the last is as long as fits
        if (i + 1 < lines.size())
            QVERIFY(lineWidth(font, lines.at(i) + QLatin1Char('W')) > 200);
    }
}

void TestTimelineScale::wrapBreaksBetweenWords()
{
    const QFont font;
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString wrapped = wrapTextToWidth(words.join(QLatin1Char(' ')), font);
    const QStringList lines = wrapped.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 1);
    // Each line break takes the place of exactly one space, so joining the lines with spaces
    // restores the text.
    QCOMPARE(lines.join(QLatin1Char(' ')), words.join(QLatin1Char(' ')));
    for (const QString &line : lines) {
        QVERIFY(lineWidth(font, line) <= 200);
        QVERIFY(!line.startsWith(QLatin1Char(' ')));
    }
}

QTEST_MAIN(TestTimelineScale)
#include "tst_timeline_scale.moc"
