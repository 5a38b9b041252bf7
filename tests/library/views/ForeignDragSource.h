#pragma once

// A window that starts one drag of fixed bytes under a format when pressed and moved. In a second process it
// stands for another program; in the test's own process, for a drag under a token nobody registered.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

class ForeignDragSource : public QWidget
{
public:
    ForeignDragSource(const QString &format, const QByteArray &bytes, Qt::DropActions actions = Qt::CopyAction)
        : m_format(format), m_bytes(bytes), m_actions(actions)
    {
    }

    bool dragging = false;
    Qt::DropAction result = Qt::IgnoreAction;
    std::function<void()> done;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || dragging)
            return;
        dragging = true;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(m_format, m_bytes);
        drag->setMimeData(data);
        result = drag->exec(m_actions);
        dragging = false;
        if (done)
            done();
    }

private:
    QString m_format;
    QByteArray m_bytes;
    Qt::DropActions m_actions;
};

// The second process: argv holds the switch, the format, the bytes in hex and the window's x and y. It prints
// "ready X Y" with the window's centre on the screen, and "dropped N" with the drop action when the drag ends.
inline int runForeignDragSource(int argc, char **argv, Qt::DropActions actions)
{
    QApplication app(argc, argv);
    ForeignDragSource source(QString::fromLatin1(argv[2]), QByteArray::fromHex(argv[3]), actions);
    source.done = [&source] {
        printf("dropped %d\n", int(source.result));
        fflush(stdout);
        QCoreApplication::quit();
    };
    source.setWindowTitle("other program");
    source.setGeometry(atoi(argv[4]), atoi(argv[5]), 120, 120);
    source.show();
    if (!QTest::qWaitForWindowExposed(&source))
        return 1;
    QTest::qWait(200);
    const QPoint centre = source.mapToGlobal(source.rect().center());
    printf("ready %d %d\n", centre.x(), centre.y());
    fflush(stdout);
    // A drag that never comes must not keep the process.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
