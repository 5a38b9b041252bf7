// What hangs on the timeline and its clips in a project file: saved, opened on the reading thread and saved again
// under a German locale, and the damaged forms of each element.

#include "ProjectFixture.h"

#include "project/QTLMarkerInfoFile.h"
#include "timeline/view/QTimeSignView.h"

using namespace projecttest;

namespace {

QString dumpRuler(QGMTimeLineWgt *timeline)
{
    QStringList lines;
    for (const QTimeSignInfo *sign : timeline->timeSignView()->signList())
        lines << QStringLiteral("marker %1 '%2' '%3'").arg(sign->time).arg(sign->name, sign->comment);
    return lines.join(QLatin1Char('\n'));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestAttachedElements : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Saves the editor, opens the file in a second editor, saves that, and checks the two files and timelines.
    void saveOpenSave(Editor &source, const QString &name, Editor &opened)
    {
        const QString first = m_dir.filePath(name + "-1.qvproj"), second = m_dir.filePath(name + "-2.qvproj");
        QVERIFY(source.manager.save(first));
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QVERIFY(opened.manager.save(second));
        COMPARE_DUMP(QString::fromUtf8(fileBytes(second)), QString::fromUtf8(fileBytes(first)));
        COMPARE_DUMP(dumpProject(opened), dumpProject(source));
        COMPARE_DUMP(dumpRuler(opened.timeline.get()), dumpRuler(source.timeline.get()));
    }

    // An empty project's file with the given text in place of its empty marker element.
    QString projectWithMarkers(const QByteArray &markerElement)
    {
        Editor empty;
        const QString path = m_dir.filePath("markers-edge.qvproj");
        if (!empty.manager.save(path))
            return QString();
        QByteArray bytes = fileBytes(path);
        if (!bytes.contains("<MarkerInfo/>"))
            return QString();
        bytes.replace("<MarkerInfo/>", markerElement);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void markersRoundTrip()
    {
        Editor source;
        QTimeSignView *ruler = source.timeline->timeSignView();
        for (const QTimeSignInfo &sign :
             {QTimeSignInfo{QString::fromUtf8("Anfang – ä"), 0, QString::fromUtf8("<b>\"wichtig\" & 日本</b>")},
              QTimeSignInfo{QString(), 2500000, QString()},
              QTimeSignInfo{"Ende", 1234567890123, "x,y;z"}})
            QVERIFY(ruler->addSignWithInfo(sign));
        Editor opened;
        saveOpenSave(source, "markers", opened);
        QCOMPARE(opened.timeline->timeSignView()->markerCount(), 3);
        // The markers of an opened project are not an undo step.
        QUndoStack *stack = opened.timeline->undoManager()->undoStack();
        QStringList texts;
        for (int i = 0; stack && i < stack->count(); ++i)
            texts << stack->text(i);
        QVERIFY2(texts.filter("Sign").isEmpty(), qPrintable(texts.join(',')));
    }

    void markerEdges_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Name=\"a\" Comment=\"c\"/></MarkerInfo>")
                                       << "marker 0 'a' 'c'";
        QTest::newRow("any tag is a marker")
            << QByteArray("<MarkerInfo><Other Name=\"o\" Time=\"5\"/><!-- note --><MarkerItem Time=\"7\"/></MarkerInfo>")
            << "marker 5 'o' ''\nmarker 7 '' ''";
        QTest::newRow("negative time: none")
            << QByteArray("<MarkerInfo><MarkerItem Name=\"n\" Time=\"-3\"/><MarkerItem Name=\"p\" Time=\"3\"/></MarkerInfo>")
            << "marker 3 'p' ''";
        QTest::newRow("letters in Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Time=\"12abc\"/></MarkerInfo>")
                                               << "marker 0 '' ''";
        QTest::newRow("no marker element") << QByteArray("") << "";
    }
    void markerEdges()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        const QString path = projectWithMarkers(element);
        QVERIFY(!path.isEmpty());
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        QCOMPARE(dumpRuler(opened.timeline.get()), expected);
    }
};

QTEST_MAIN(TestAttachedElements)
#include "tst_attached_elements.moc"
