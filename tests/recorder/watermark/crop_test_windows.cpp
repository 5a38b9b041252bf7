// Test windows of a second process for the crop overlay's window search: each name and geometry comes from
// the command line ("name:x,y,w,h"). Prints "ready NAME WINID" once a window is exposed and
// "press NAME BUTTON X Y" (global position) for every mouse press.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class TestWindow : public QWidget
{
public:
    TestWindow(const QString &name, const QColor &colour) : m_name(name), m_colour(colour)
    {
        setWindowTitle(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_colour);
        if (!m_ready) {
            m_ready = true;
            std::printf("ready %s %llu\n", qPrintable(m_name), static_cast<unsigned long long>(winId()));
            std::fflush(stdout);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        std::printf("press %s %d %d %d\n", qPrintable(m_name), int(event->button()), event->globalPos().x(),
                    event->globalPos().y());
        std::fflush(stdout);
    }

private:
    QString m_name;
    QColor m_colour;
    bool m_ready = false;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<TestWindow *> windows;
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 200, 60), QColor(60, 60, 200), QColor(200, 200, 60)};
    int index = 0;
    for (const QString &argument : app.arguments().mid(1)) {
        const QString name = argument.section(QLatin1Char(':'), 0, 0);
        const QStringList numbers = argument.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (numbers.size() != 4)
            return 2;
        auto *window = new TestWindow(name, colours[index++ % 4]);
        window->setGeometry(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        window->show();
        windows.append(window);
        // One at a time, so that the stacking follows the command line (the last on top).
        QTimer timer;
        timer.start(100);
        QEventLoop loop;
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const int result = app.exec();
    qDeleteAll(windows);
    return result;
}
