// Titles that rise in or drop out one character at a time: the script each frame becomes, checked
// byte for byte for small texts, and the order in which characters move for a longer one.
#include "effects/CWKMotionerManager.h"

#include <QtTest>

#include <memory>

namespace {

// Each ASCII byte as the three-byte sequence the script carries.
QByteArray wide(const QByteArray &ascii)
{
    QByteArray out;
    for (char c : ascii) {
        const unsigned char b = static_cast<unsigned char>(c);
        out += char(0xE0);
        out += char(0x80 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
    }
    return out;
}

// One line of the script: the character `own` carries its alphas, the others are invisible.
QByteArray line(int y, const QByteArray &ascii, int own, const QByteArray &alphas)
{
    QByteArray out = "{\\a5\\pos(192," + QByteArray::number(y) + ")}";
    for (int j = 0; j < ascii.size(); ++j)
        out += (j == own ? alphas : QByteArray("{\\alphaff}")) + wide(ascii.mid(j, 1));
    return out;
}

OverlayState title(const QByteArray &text, quint32 opacities = 0xFF8000FFu)
{
    OverlayState s;
    s.isText = 1;
    s.text = text;
    s.x = 0.5;
    s.y = 0.5; // anchor (192, 144) in the 384 x 288 script space
    s.primaryColour = (opacities >> 24) << 24 | 0xFFFFFF;
    s.secondaryColour = ((opacities >> 16) & 0xFF) << 24;
    s.outlineColour = ((opacities >> 8) & 0xFF) << 24;
    s.shadowColour = (opacities & 0xFF) << 24;
    return s;
}

QByteArray run(int row, const OverlayState &s, qint64 duration, qint64 t)
{
    std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[row]));
    QMotionSettingData st;
    st.duration = duration;
    m->setSettings(st);
    MotionFrame f;
    f.base = f.running = s;
    f.localTime = t;
    m->evaluate(&f);
    if (f.running.textAlignment != 1)
        return "alignment not marked";
    return f.running.text;
}

} // namespace

class TestMotionTick : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<quint32>("opacities");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("t");
        QTest::addColumn<QByteArray>("script");
        // Opacities 255, 128, 0, 255 give rest alphas 0, 7f, ff, 0. K = 11.52, C = 57.6 for a 288 high script.
        const QByteArray rest = "{\\1a0\\2a7f\\3aff\\4a0}";
        const QByteArray gone = "{\\1aff\\2aff\\3aff\\4aff}";
        QTest::newRow("enter, no duration: at rest") << int(MotionRichTickEnter) << QByteArray("ab") << 0xFF8000FFu
            << qint64(0) << qint64(0) << line(144, "ab", 0, rest) + "\n" + line(144, "ab", 1, rest);
        QTest::newRow("exit, no duration: hidden below") << int(MotionRichTickExit) << QByteArray("ab") << 0xFF8000FFu
            << qint64(0) << qint64(0) << line(190, "ab", 0, gone) + "\n" + line(190, "ab", 1, gone);
        // One character: its window is the whole 2 s; at 0.9 s it is halfway up its rise, 45 % faded in.
        QTest::newRow("one character rising") << int(MotionRichTickEnter) << QByteArray("x") << 0xFF8000FFu
            << qint64(2000000) << qint64(900000) << line(144 + 17, "x", 0, "{\\1a8c\\2ac5\\3aff\\4a8c}");
        // Past the turning point at 1.8 s it settles from K above: 1.9 s is halfway.
        QTest::newRow("one character settling") << int(MotionRichTickEnter) << QByteArray("x") << 0xFF8000FFu
            << qint64(2000000) << qint64(1900000) << line(144 - 5, "x", 0, "{\\1ac\\2a85\\3aff\\4ac}");
        // Exiting, the turn is at 0.2 s: at 1.1 s it has dropped halfway.
        QTest::newRow("one character dropping") << int(MotionRichTickExit) << QByteArray("x") << 0xFF8000FFu
            << qint64(2000000) << qint64(1100000) << line(144 + 17, "x", 0, "{\\1a8c\\2ac5\\3aff\\4a8c}");
        QTest::newRow("opacity 0 stays invisible") << int(MotionRichTickEnter) << QByteArray("x") << 0u
            << qint64(2000000) << qint64(1900000) << line(144 - 5, "x", 0, gone);
        QTest::newRow("braces are widened like any text") << int(MotionRichTickEnter) << QByteArray("{}") << 0xFF8000FFu
            << qint64(0) << qint64(5) << line(144, "{}", 0, rest) + "\n" + line(144, "{}", 1, rest);
    }
    void scripts()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, text);
        QFETCH(quint32, opacities);
        QFETCH(qint64, duration);
        QFETCH(qint64, t);
        QFETCH(QByteArray, script);
        QCOMPARE(run(row, title(text, opacities), duration, t), script);
    }

    void charactersRiseOneAfterAnother()
    {
        // Four characters over 5 s: each has a 2 s window starting 1 s after the one before.
        const OverlayState s = title("abcd");
        QList<QByteArray> lines = run(MotionRichTickEnter, s, 5000000, 1500000).split('\n');
        QCOMPARE(lines.size(), 4);
        auto yOf = [](const QByteArray &l) { return l.mid(l.indexOf(',') + 1, l.indexOf(')') - l.indexOf(',') - 1).toInt(); };
        // At 1.5 s: a and b are on their way up, c and d still wait 46 below.
        QVERIFY(yOf(lines[0]) < yOf(lines[1]));
        QCOMPARE(yOf(lines[2]), 190);
        QCOMPARE(yOf(lines[3]), 190);
        QVERIFY(lines[2].contains("{\\1aff\\2aff\\3aff\\4aff}"));
        lines = run(MotionRichTickEnter, s, 5000000, 5000000).split('\n');
        for (const QByteArray &l : lines)
            QCOMPARE(yOf(l), 144);
    }

    void onlyTheFirstTickMotionRewrites()
    {
        std::unique_ptr<CWatermarkMotioner> first(new CWatermarkMotioner(&g_motionDescriptors[MotionRichTickEnter]));
        std::unique_ptr<CWatermarkMotioner> second(new CWatermarkMotioner(&g_motionDescriptors[MotionRichTickExit]));
        MotionFrame f;
        f.base = f.running = title("hi");
        first->evaluate(&f);
        const QByteArray afterFirst = f.running.text;
        QVERIFY(afterFirst.startsWith("{\\a5\\pos("));
        second->evaluate(&f);
        QCOMPARE(f.running.text, afterFirst);
        QCOMPARE(f.base.text, QByteArray("hi"));
    }

    void emptyTextOnlyMarksTheAlignment()
    {
        MotionFrame f;
        f.base = f.running = title("");
        std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[MotionRichTickEnter]));
        m->evaluate(&f);
        QCOMPARE(f.running.textAlignment, 1);
        QVERIFY(f.running.text.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestMotionTick)
#include "tst_motion_tick.moc"
