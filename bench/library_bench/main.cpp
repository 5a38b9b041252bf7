// Loads generated library categories through a category manager and prints how the time grows with the number
// of items. Usage: library_bench [small count] [large count]
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "tests/library/SoundItemManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using SoundManager = SoundItemManager<>;

// count items in files of 100, in folders of 10 files, with tags spread over 3 levels.
bool generate(const QString &folder, int count)
{
    for (int file = 0; file * 100 < count; ++file) {
        const QString dir = QString("%1/group%2").arg(folder).arg(file / 10, 4, 10, QChar('0'));
        QDir().mkpath(dir);
        QFile out(QString("%1/config%2.xml").arg(dir).arg(file, 5, 10, QChar('0')));
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write("<config>\n");
        for (int i = file * 100; i < qMin(count, (file + 1) * 100); ++i)
            out.write(QString("<item><id>item.%1</id><type>Audio/%2/%3</type><sortid>1/%4/%5</sortid>"
                              "<title>Sound %1</title><thumb>t%1.png</thumb><sdkver>4</sdkver><apkver>1</apkver>"
                              "<property sound=\"s%1.wav\" duration=\"%6\"/></item>\n")
                          .arg(i)
                          .arg(i % 17)
                          .arg(i % 5)
                          .arg(i % 17)
                          .arg(i % 5)
                          .arg(qint64(i) * 1000000)
                          .toUtf8());
        out.write("</config>\n");
    }
    return true;
}

// Best of three loads, in ms.
double loadTime(const QString &folder, int expected)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        SoundManager manager;
        QElapsedTimer timer;
        timer.start();
        manager.loadLibrary(folder);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (manager.nodes().size() != expected) {
            std::fprintf(stderr, "loaded %d of %d items\n", int(manager.nodes().size()), expected);
            return -1;
        }
        while (!manager.nodes().isEmpty())
            manager.removeNode(manager.nodes().last());
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int small = argc > 1 ? atoi(argv[1]) : 1000;
    const int large = argc > 2 ? atoi(argv[2]) : 10000;
    QTemporaryDir dir;
    const QString a = dir.filePath("small"), b = dir.filePath("large");
    if (!generate(a, small) || !generate(b, large))
        return 1;
    const double ta = loadTime(a, small);
    const double tb = loadTime(b, large);
    if (ta < 0 || tb < 0)
        return 1;
    std::printf("%6d items: %8.1f ms (%.1f us per item)\n", small, ta, ta * 1000 / small);
    std::printf("%6d items: %8.1f ms (%.1f us per item)\n", large, tb, tb * 1000 / large);
    std::printf("time ratio %.2f for %.0fx the items (linear would be %.0f)\n", tb / ta, double(large) / small,
                double(large) / small);
    return 0;
}
