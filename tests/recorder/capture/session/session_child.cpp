// A recorder process for the kill tests: records the fake webcam into the given file until it is killed.
// Usage: session_child <home> <output file> <container: mp4 | avi> <engine work folder>
// Prints "recording" once the recording runs, then the recorded time in microseconds at every time tick.

#include "SessionFixture.h"

#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/settings/store/OutputFormat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir plugins;
    IFakeCameraHub *hub = session::setUp(QString::fromLocal8Bit(argv[1]), plugins.path());
    if (!hub)
        return 3;
    vlEngineSetWorkFolder(argv[4]);
    hub->setDevices({session::camera("cam0", QSize(320, 240))}, "cam0");

    OutputFormatInfo *format = currentOutputFormat();
    if (!format)
        return 4;
    if (qstrcmp(argv[3], "avi") == 0) {
        format->muxer = QStringLiteral("avi");
        format->extension = QStringLiteral("avi");
    }
    RecorderSettings::getInstance()->webcam->settings = CameraSettings(QSize(320, 240), 30, QVideoFrame::Format_RGB32);

    QRecordObject recording;
    recording.setRecordMode(QRecordObject::WebcamMode);
    recording.cameraObject()->setCamera(session::systemCamera("cam0"), true);
    QElapsedTimer waited;
    waited.start();
    while (!recording.cameraObject()->isWorkerAlive() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!recording.startRecord(QString::fromLocal8Bit(argv[2]), 100.0f, true))
        return 5;
    std::printf("recording\n");
    std::fflush(stdout);
    QObject::connect(&recording, &QRecordObject::emitRecordTime, [](uint64_t t) {
        std::printf("%llu\n", static_cast<unsigned long long>(t));
        std::fflush(stdout);
    });
    return app.exec();
}
