// The order in which the clip painter calls its item painters on one clip,
// and the row painter's transition pass, seen through recording painters.

#include "PainterFixture.h"

#include "timeline/view/QTLMediaSignDelegate.h"

#include <QPainter>

namespace {

// The log shared by the recorders and both tests: each overridden paint method appends one entry,
// and the tests compare the entries and their positions instead of pixels. It is global because
// the painters are created inside installRecorders and the tests keep no pointers to them. It must
// be emptied before a measured paint, or entries from an earlier one would count.
QStringList g_calls;

QString nameOf(QTLMediaChunk *clip) { return clip ? QString::fromStdString(clip->chunkName()) : QStringLiteral("-"); }

// Entries have the form "name call", for example "a audio.paint". The tests split at the first
// space and match prefixes such as "copy ", so clip names used here must not contain spaces.
void record(const char *call, QTLMediaChunk *clip) { g_calls << QStringLiteral("%1 %2").arg(nameOf(clip), call); }

// Like the other item recorders below, it does not call its base class, so it logs the call and
// draws nothing.
class RecordingHeadTail : public QTLHeadTailDelegate
{
public:
    void paintClipEffects(QPainter *, const QStyleOptionViewItem &, const QTLBlockDrawStyle &, QTLMediaChunk *c) override
    {
        record("headTail.paintClipEffects", c);
    }
    void paintDropHint(QPainter *, int, int, int, int, const QTLBlockDrawStyle &, QTLMediaChunk *c) override
    {
        record("headTail.paintDropHint", c);
    }
};

class RecordingAudio : public QTLAudioDelegate
{
public:
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &, QMediaBlockChunk *c) override
    {
        record("audio.paint", c);
    }
    void paintAudio(QPainter *, const QRect &, QMediaBlockChunk *c) override { record("audio.paintAudio", c); }
    bool drawWaveform(QPainter *, const QRect &, QMediaBlockChunk *c) override
    {
        record("audio.drawWaveform", c);
        // Fixed at true, so the expected lists hold only for a waveform that reports success.
        return true;
    }
};

class RecordingTransition : public QTLTransitionDelegate
{
public:
    void paintClipTransitions(QPainter *, const QStyleOptionViewItem &, const QTLBlockDrawStyle &,
                              QTLMediaChunk *c) override
    {
        record("transition.paintClipTransitions", c);
    }
    void paintDropHint(QPainter *, int, int, int, int, const QTLBlockDrawStyle &, QTLMediaChunk *c) override
    {
        record("transition.paintDropHint", c);
    }
};

class RecordingMotion : public QTLMotionDelegate
{
public:
    void paintClipMotions(QPainter *, const QStyleOptionViewItem &, const QTLBlockDrawStyle &, QTLMediaChunk *c) override
    {
        record("motion.paintClipMotions", c);
    }
};

class RecordingSpeed : public QTLSpeedRateDelegate
{
public:
    void drawSpeedSegments(QPainter *, const QStyleOptionViewItem &, const QModelIndex &, QTLMediaChunk *c) override
    {
        record("speed.drawSpeedSegments", c);
    }
    void drawSelectedSegment(QPainter *, const QStyleOptionViewItem &, const QModelIndex &, QTLMediaChunk *c) override
    {
        record("speed.drawSelectedSegment", c);
    }
};

class RecordingSigns : public QTLMediaSignDelegate
{
public:
    void drawMediaSigns(QPainter *, const QStyleOptionViewItem &, const QTLBlockDrawStyle &, QTLMediaChunk *c) override
    {
        record("signs.drawMediaSigns", c);
    }
};

class RecordingKeyframes : public QTLKeyframeDelegate
{
public:
    void paintKeyframes(QPainter *, const QStyleOptionViewItem &, const QModelIndex &, QTLMediaChunk *c) override
    {
        record("keyframe.paintKeyframes", c);
    }
    void paintDropMark(QPainter *, const QStyleOptionViewItem &, const QModelIndex &, QTLMediaChunk *c) override
    {
        record("keyframe.paintDropMark", c);
    }
};

// A clip painter with recording item painters that also records its border.
class RecordingBlocks : public QTrackBlockDelegate
{
public:
    // The base class is fully constructed by now, so its item painters can already be replaced.
    RecordingBlocks() { installRecorders(this); }
    void paintFrame(QPainter *painter, const QRect &rect, const QTLBlockDrawStyle &style, QTLMediaChunk *clip) override
    {
        record("frame", clip);
        // Unlike the item recorders, this passes the call on, so the border is still drawn after
        // it is logged.
        QTrackBlockDelegate::paintFrame(painter, rect, style, clip);
    }
    // Also for the timeline's own clip painter.
    static void installRecorders(QTrackBlockDelegate *blocks)
    {
        (blocks->*(&RecordingBlocks::installItemPainters))(new RecordingHeadTail, new RecordingAudio,
                                                             new RecordingTransition, new RecordingMotion,
                                                             new RecordingSpeed, new RecordingSigns,
                                                             new RecordingKeyframes);
    }
};

class KindIcon : public QTrackBlockDelegateControl
{
public:
    // A new QImage has undefined pixels, hence the fill.
    KindIcon() : icon(14, 14, QImage::Format_ARGB32) { icon.fill(Qt::white); }
    // The pointer refers to a member, so this object must outlive any painting that uses the icon.
    const QImage *kindIcon(QTLMediaChunk *) override { return &icon; }
    QImage icon;
};

} // namespace

class TestPainterOrder : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so every row starts with an
    // empty log.
    void init() { g_calls.clear(); }
    void clipPainterOrder_data();
    void clipPainterOrder();
    void rowPainterTransitionPass();
};

void TestPainterOrder::clipPainterOrder_data()
{
    // The clip column does two jobs: it selects the setup in the test and becomes the clip's name,
    // and so the prefix of each expected entry.
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("calls");
    const QStringList content = {"audio.drawWaveform", "transition.paintDropHint", "headTail.paintDropHint"};
    const QStringList attached = {"audio.paint", "speed.drawSpeedSegments", "signs.drawMediaSigns",
                                  "keyframe.paintKeyframes", "motion.paintClipMotions"};
    const QStringList overlay = {"speed.drawSelectedSegment", "keyframe.paintDropMark"};
    QTest::newRow("unselected: border below the opening and closing items")
        << "unselected" << content + attached + QStringList{"frame", "headTail.paintClipEffects"} + overlay;
    QTest::newRow("selected: border above them")
        << "selected" << content + attached + QStringList{"headTail.paintClipEffects", "frame"} + overlay;
    // Here paintAudio comes straight after drawWaveform, and mid(1) drops the leading
    // "audio.paint" from the attached items. The total stays at twelve calls: 4 + 4 + 2 + 2.
    QTest::newRow("with a kind icon: the audio layer under the icon")
        << "icon"
        << QStringList{"audio.drawWaveform", "audio.paintAudio", "transition.paintDropHint", "headTail.paintDropHint"}
               + attached.mid(1) + QStringList{"frame", "headTail.paintClipEffects"} + overlay;
    QTest::newRow("moving copy: its tint and border only") << "copy" << QStringList{"frame"};
}

void TestPainterOrder::clipPainterOrder()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, calls);
    RecordingBlocks blocks;
    KindIcon icons;
    QMediaBlockChunk source;
    QMediaBlockChunk block;
    block.setMediaType(TLMediaVideo);
    block.setHasVideo(true);
    block.setHasAudio(true);
    block.setChunkName(clip.toStdString());
    if (clip == "selected")
        block.setCheckState(2);
    if (clip == "icon")
        blocks.setControl(&icons);
    if (clip == "copy")
        block.setLinkedSourceChunk(&source);
    // Left unfilled because only the log is checked. The clip rectangle spans x 10 to 209 and y 1
    // to 78, inside the 300 by 80 canvas.
    QImage canvas(300, 80, QImage::Format_ARGB32);
    QPainter p(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(10, 1, 200, 78);
    blocks.paintBlock(&p, option, QTLBlockDrawStyle(), &block);
    QStringList expected;
    // For the icon row, "audio.paintAudio" becomes "icon audio.paintAudio".
    for (const QString &call : calls)
        expected << clip + " " + call;
    QCOMPARE(g_calls, expected);
    // Ends the link to source before both chunks go out of scope.
    block.setLinkedSourceChunk(nullptr);
}

void TestPainterOrder::rowPainterTransitionPass()
{
    PainterScene scene;
    // The scene's painter is not a RecordingBlocks, so borders leave no entry in this test.
    RecordingBlocks::installRecorders(scene.blocks);
    // Clip a covers 1 S to 3 S and b covers 3 S to 5 S, so they meet without a gap. The copy, from
    // 2 S to 4 S, overlaps half of each.
    scene.add(S, 2 * S, TLMediaVideo, true, "a");
    QMediaBlockChunk *b = scene.add(3 * S, 2 * S, TLMediaVideo, true, "b");
    scene.add(100 * S, 2 * S, TLMediaVideo, true, "far"); // beyond the view
    // b is being moved: its copy lies over a.
    QMediaBlockChunk *copy = scene.add(2 * S, 2 * S, TLMediaVideo, true, "copy");
    copy->setLinkedSourceChunk(b);
    b->setLinkedChunk(copy);
    // Drops anything logged while the scene was set up, so only the grab below counts.
    g_calls.clear();
    scene.grab();
    QStringList transitions;
    int lastClipCall = -1;
    int firstTransition = -1;
    // Splits the log into transition calls and other clip calls. "transition.paintDropHint" does
    // not match the suffix and counts as a clip call. Entries of the copy are left out of
    // lastClipCall and are checked separately below.
    for (int i = 0; i < g_calls.size(); ++i) {
        if (g_calls[i].endsWith("paintClipTransitions")) {
            transitions << g_calls[i].section(' ', 0, 0);
            if (firstTransition < 0)
                firstTransition = i;
        } else if (!g_calls[i].startsWith("copy ")) {
            lastClipCall = i;
        }
    }
    // Once per painted clip, in paint order, after every clip of the row; none for the moving copy.
    QCOMPARE(transitions, QStringList({"a", "b"}));
    // The comparison above has already ensured that firstTransition is no longer -1.
    QVERIFY(firstTransition > lastClipCall);
    QVERIFY(!g_calls.filter("far ").size());
    // No item painter draws on the moving copy.
    QVERIFY(g_calls.filter(QRegularExpression("^copy ")).isEmpty());
    // Both directions were linked by hand, so both are cleared before the scene is destroyed.
    copy->setLinkedSourceChunk(nullptr);
    b->setLinkedChunk(nullptr);
}

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestPainterOrder)
#include "tst_painter_order.moc"
