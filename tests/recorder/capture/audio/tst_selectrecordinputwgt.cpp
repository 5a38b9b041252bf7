// The audio input panel against a private PulseAudio server with two virtual microphones: the list, the
// default microphone chosen from it and from outside, volumes, a microphone plugged in while it runs, a server that
// answers late, a monitor as the default input, the meters, the saved switches and a missing server.
#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/QSliderDisabled.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/audio/PulseSupport.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/audio/VLAudioDev.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "tests/recorder/settings/RecorderTestHome.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <memory>

namespace {

QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QRecordAreaInfo *model()
{
    return QRecordAreaInfo::getInstance();
}

} // namespace

class TstSelectRecordInputWgt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    samples::PulseServer m_server;
    QStringList m_modules;

    QString pactl(const QStringList &args)
    {
        QString out;
        return m_server.pactl(args, &out) ? out : QStringLiteral("<failed>");
    }
    // The volume pactl reports for a sink or source, in percent (first channel).
    int reportedPercent(const QString &kind, const QString &name)
    {
        const QString text = pactl({"get-" + kind + "-volume", name});
        const QRegularExpressionMatch match = QRegularExpression("(\\d+)%").match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    std::unique_ptr<SelectRecordInputWgt> makePanel()
    {
        auto panel = std::make_unique<SelectRecordInputWgt>();
        panel->resize(583, 141);
        panel->show();
        return panel;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
        // Two microphones: monitors of two feed sinks remapped into ordinary sources without ports.
        m_server.addModule("module-null-sink sink_name=feed_a");
        m_server.addModule("module-remap-source master=feed_a.monitor source_name=mic_a "
                           "source_properties=device.description=DeskMic");
        m_server.addModule("module-null-sink sink_name=feed_b");
        m_server.addModule("module-remap-source master=feed_b.monitor source_name=mic_b "
                           "source_properties=device.description=HeadsetMic");
        if (!m_server.start())
            QSKIP("pulseaudio cannot start here");
        m_server.use();
        QCOMPARE(pactl({"set-default-source", "mic_b"}), QString());
        QCOMPARE(pactl({"set-default-sink", samples::PulseServer::kSink}), QString());
    }

    void cleanup()
    {
        for (const QString &module : qAsConst(m_modules))
            pactl({"unload-module", module});
        m_modules.clear();
        pactl({"set-default-source", "mic_b"});
    }

    // First start: system sound on, microphone off; the switches, tips and masks agree. The list holds
    // the two microphones as "line (device)" with the system default current, and no monitor.
    void firstStartAndList()
    {
        auto panel = makePanel();
        QVERIFY(panel->device());
        QVERIFY(model()->isAudioSourceOn(QRecordAreaInfo::SystemSound));
        QVERIFY(!model()->isAudioSourceOn(QRecordAreaInfo::Microphone));
        QVERIFY(panel->m_btnSwitchSystem->isChecked());
        QVERIFY(!panel->m_btnSwitchMic->isChecked());
        QCOMPARE(panel->m_btnSystemAudio->toolTip(), QString("System Audio On"));
        QCOMPARE(panel->m_btnMicDevice->toolTip(), QString("Microphone Audio Off"));
        QVERIFY(panel->m_sliderSysVolume->isEnabled());
        QVERIFY(!panel->m_cmbMicDevice->isEnabled());

        QCOMPARE(entries(panel->m_cmbMicDevice), (QStringList{"mic_a (DeskMic)", "mic_b (HeadsetMic)"}));
        QCOMPARE(panel->m_cmbMicDevice->currentIndex(), 1);
        QCOMPARE(panel->m_cmbMicDevice->itemData(0).toInt(), 0);
        QCOMPARE(panel->m_cmbMicDevice->itemData(1).toInt(), 65536);
        QVERIFY(model()->isAudioSourceValid(QRecordAreaInfo::Microphone));
        QVERIFY(model()->isAudioSourceValid(QRecordAreaInfo::SystemSound));
        QCOMPARE(entries(panel->m_cmbSystemAudio), QStringList{"System Audio"});
    }

    // Choosing an entry makes it the server's default source and announces the new list.
    void choosingMakesDefault()
    {
        auto panel = makePanel();
        panel->setMicOn(true);
        QSignalSpy changed(panel.get(), &SelectRecordInputWgt::emitMicDeviceChange);
        QSignalSpy listed(panel.get(), &SelectRecordInputWgt::emitMicDeviceList);
        panel->m_cmbMicDevice->setCurrentIndex(0);
        emit panel->m_cmbMicDevice->activated(0);
        QCOMPARE(pactl({"get-default-source"}), QString("mic_a"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), true);
        QCOMPARE(listed.count(), 1);
        const auto info = listed.first().first().value<MicCmbListInfo>();
        QCOMPARE(info.texts, (QStringList{"mic_a (DeskMic)", "mic_b (HeadsetMic)"}));
        QCOMPARE(info.currentIndex, 0);
        panel->setMicOn(false);
    }

    // Slider 37 gives 37 % on the chosen microphone and on the default output, unmuting it.
    void sliderSetsVolume_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::newRow("microphone") << true;
        QTest::newRow("system sound") << false;
    }
    void sliderSetsVolume()
    {
        QFETCH(bool, microphone);
        const QString kind = microphone ? "source" : "sink";
        const QString name = microphone ? "mic_b" : samples::PulseServer::kSink;
        pactl({"set-" + kind + "-mute", name, "1"});
        auto panel = makePanel();
        QGMBaseSlider *slider = microphone ? panel->m_sliderVolume : panel->m_sliderSysVolume;
        // A muted line shows 0.
        QCOMPARE(qRound(slider->value()), 0);
        emit slider->sendProgressValue(0.37);
        QCOMPARE(reportedPercent(kind, name), 37);
        QCOMPARE(pactl({"get-" + kind + "-mute", name}), QString("Mute: no"));
        panel->refreshRecordVolume();
        QCOMPARE(qRound(slider->value()), 37);
        if (!microphone) {
            QCOMPARE(panel->systemVolumePercent(), 37.0);
            pactl({"set-sink-mute", name, "1"});
            QCOMPARE(panel->systemVolumePercent(), 0.0);
            pactl({"set-sink-mute", name, "0"});
        }
    }

    // With both sources on the volume signal carries the system sound's volume; with the microphone
    // alone, the microphone's.
    void volumeSignalFollowsTheSourcesOn()
    {
        pactl({"set-sink-volume", samples::PulseServer::kSink, "60%"});
        pactl({"set-source-volume", "mic_b", "30%"});
        auto panel = makePanel();
        QSignalSpy volume(panel.get(), &SelectRecordInputWgt::emitSetVolumeValue);
        panel->setMicOn(true);
        panel->refreshRecordVolume();
        QCOMPARE(volume.last().first().toInt(), 60);
        panel->OnBtnSystemAudio();
        panel->refreshRecordVolume();
        QCOMPARE(volume.last().first().toInt(), 30);
        panel->OnBtnSystemAudio();
        panel->setMicOn(false);
    }

    // A microphone plugged in while the panel runs is listed as soon as the server reports it (within 350 ms
    // on a busy machine), with both signals; one changed outside becomes the current entry.
    void followsServerChanges()
    {
        auto panel = makePanel();
        QSignalSpy changed(panel.get(), &SelectRecordInputWgt::emitMicDeviceChange);
        QSignalSpy listed(panel.get(), &SelectRecordInputWgt::emitMicDeviceList);
        QString module = pactl({"load-module", "module-null-sink", "sink_name=feed_c"});
        m_modules << module;
        QTest::qWait(250); // the sink alone is no microphone
        QCOMPARE(listed.count(), 0);
        QElapsedTimer plugged;
        module = pactl({"load-module", "module-remap-source", "master=feed_c.monitor", "source_name=mic_c",
                        "source_properties=device.description=UsbMic"});
        // The server's news and the panel's question back wait for a core on a busy machine: excused by as much.
        const testsupport::RunDelay load({::getpid(), pid_t(m_server.processId())});
        plugged.start();
        m_modules.prepend(module);
        QTRY_VERIFY_WITH_TIMEOUT(listed.count() > 0, 10000); // the bound is checked below, with its excuse
        const qint64 took = plugged.elapsed() - load.waited() / 1000;
        QVERIFY2(took <= 350, qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(took).arg(load.waited())));
        QCOMPARE(changed.count(), 1);
        const auto info = listed.last().first().value<MicCmbListInfo>();
        QVERIFY2(info.texts.contains("mic_c (UsbMic)"), qPrintable(info.texts.join(", ")));
        QCOMPARE(entries(panel->m_cmbMicDevice), info.texts);

        pactl({"set-default-source", "mic_c"});
        QTRY_COMPARE_WITH_TIMEOUT(panel->m_cmbMicDevice->currentText(), QString("mic_c (UsbMic)"), 2000);
        QCOMPARE(changed.count(), 2);

        // Unplugged: gone from the list; with no default microphone left, the first one is current.
        pactl({"unload-module", m_modules.takeFirst()});
        QTRY_VERIFY_WITH_TIMEOUT(!entries(panel->m_cmbMicDevice).contains("mic_c (UsbMic)"), 2000);
        if (pactl({"get-default-source"}).endsWith(".monitor")) {
            QCOMPARE(panel->m_cmbMicDevice->currentIndex(), 0);
            QVERIFY(model()->isAudioSourceValid(QRecordAreaInfo::Microphone));
        }
    }

    // A server stopped right after a microphone is plugged in, for longer than an answer is waited for, is asked
    // again once it goes on: the panel lists the microphone and shows the default one again, with no further event
    // from the server.
    void lateServerAskedAgain()
    {
        auto panel = makePanel();
        QVERIFY(panel->device());
        // The panel's watch is connected once it has told the output's state.
        QSignalSpy watching(panel.get(), &SelectRecordInputWgt::emitSystemSoundPlayingChanged);
        QVERIFY(!watching.isEmpty() || watching.wait(10000));
        // The server's events are heard here without the event loop, so that the panel looks only once the server
        // is stopped.
        pulse::Connection listener;
        bool heard = false;
        QVERIFY(listener.open("test listener", 10000));
        pa_context_set_subscribe_callback(
            listener.context(),
            [](pa_context *, pa_subscription_event_type_t, uint32_t, void *user) { *static_cast<bool *>(user) = true; },
            &heard);
        QVERIFY(listener.wait(pa_context_subscribe(listener.context(), PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr),
                             nullptr, 10000));
        m_modules << pactl({"load-module", "module-sine-source", "source_name=mic_late",
                            "source_properties=device.description=LateMic"});
        // The server sends the events of the plug-in before its answer to any later question.
        QVERIFY(listener.wait(pa_context_get_server_info(
                                  listener.context(), [](pa_context *, const pa_server_info *, void *) {}, nullptr),
                              nullptr, 10000));
        QVERIFY(heard);
        m_server.freeze(true);
        auto thaw = qScopeGuard([this] { m_server.freeze(false); });
        QTRY_VERIFY_WITH_TIMEOUT(panel->device()->leftUnanswered(), 20000);
        heard = false;
        thaw.dismiss();
        m_server.freeze(false);

        QTRY_VERIFY_WITH_TIMEOUT(entries(panel->m_cmbMicDevice).contains("mic_late (LateMic)"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->m_cmbMicDevice->currentText(), QString("mic_b (HeadsetMic)"), 15000);
        QCOMPARE(model()->microphoneName(), QByteArray("mic_b"));
        QVERIFY(listener.pump());
        QVERIFY(!heard);
    }

    // Lists the server sends late are read again at the next look, with no event of their own.
    void lateListsReadAgain()
    {
        const std::unique_ptr<VLAudioDev, void (*)(VLAudioDev *)> device(VLAudioDev::CreateDevice(),
                                                                        VLAudioDev::DestroyDevice);
        QVERIFY(device);
        const int inputs = device->captureDeviceCount();
        QVERIFY(inputs >= 2);
        m_server.freeze(true);
        auto thaw = qScopeGuard([this] { m_server.freeze(false); });
        device->refreshDevices();
        QCOMPARE(device->captureDeviceCount(), 0);
        QVERIFY(device->leftUnanswered());
        thaw.dismiss();
        m_server.freeze(false);
        // Each try is a look; on a busy machine the server may still be late at the first.
        QTRY_VERIFY_WITH_TIMEOUT(device->devicesChanged(), 10000);
        device->refreshDevices();
        QCOMPARE(device->captureDeviceCount(), inputs);
        QCOMPARE(device->captureDeviceName(inputs - 1), QString("HeadsetMic"));
    }

    // With an output's monitor as the server's default input, the list shows its first microphone, which is the
    // one a recording takes, at the start and when the default becomes a monitor while the panel runs.
    void monitorAsDefaultInput()
    {
        const QString monitor = QString("%1.monitor").arg(samples::PulseServer::kSink);
        QCOMPARE(pactl({"set-default-source", monitor}), QString());
        auto panel = makePanel();
        QCOMPARE(panel->m_cmbMicDevice->currentText(), QString("mic_a (DeskMic)"));
        QVERIFY(model()->isAudioSourceValid(QRecordAreaInfo::Microphone));
        QCOMPARE(model()->microphoneName(), QByteArray("mic_a"));

        pactl({"set-default-source", "mic_b"});
        QTRY_COMPARE_WITH_TIMEOUT(panel->m_cmbMicDevice->currentText(), QString("mic_b (HeadsetMic)"), 2000);
        QCOMPARE(model()->microphoneName(), QByteArray("mic_b"));
        pactl({"set-default-source", monitor});
        QTRY_COMPARE_WITH_TIMEOUT(panel->m_cmbMicDevice->currentText(), QString("mic_a (DeskMic)"), 2000);
        QVERIFY(model()->isAudioSourceValid(QRecordAreaInfo::Microphone));
        QCOMPARE(model()->microphoneName(), QByteArray("mic_a"));
    }

    // Meter values from raw levels, step by step from 0.
    void meters_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<QList<int>>("raw");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("system 64 shows 1, never 0") << true << QList<int>{64} << QList<int>{1};
        QTest::newRow("microphone 128 shows 0") << false << QList<int>{128} << QList<int>{0};
        QTest::newRow("system capped at 100, smoothed") << true << QList<int>{100000, 100000, 3200}
                                                       << QList<int>{12, 23, 32};
        QTest::newRow("microphone smoothed") << false << QList<int>{6400, 6400, 0} << QList<int>{12, 23, 20};
        QTest::newRow("end of capture resets") << true << QList<int>{100000, -10000} << QList<int>{12, 0};
        QTest::newRow("microphone end resets") << false << QList<int>{100000, -10000} << QList<int>{12, 0};
    }
    void meters()
    {
        QFETCH(bool, system);
        QFETCH(QList<int>, raw);
        QFETCH(QList<int>, shown);
        auto panel = makePanel();
        QLumpProgress *meter = system ? panel->m_SystemVolumePro : panel->m_MicVolumePro;
        for (int i = 0; i < raw.size(); ++i) {
            if (system)
                panel->systemAudioVolume(raw[i]);
            else
                panel->MicrophoneAudioVolume(raw[i]);
            QCOMPARE(meter->valuePercent(), shown[i]);
        }
        // A hidden panel leaves its meters alone.
        panel->hide();
        system ? panel->systemAudioVolume(100000) : panel->MicrophoneAudioVolume(100000);
        QCOMPARE(meter->valuePercent(), shown.last());
    }

    // The big buttons set the switches, the switches the sources; the choices are saved and read back.
    void switchesSaved()
    {
        {
            auto panel = makePanel();
            QSignalSpy toggled(panel.get(), &SelectRecordInputWgt::emitVolumeDeviceStateChanged);
            QTest::mouseClick(panel->m_btnSystemAudio, Qt::LeftButton);
            QVERIFY(!model()->isAudioSourceOn(QRecordAreaInfo::SystemSound));
            QVERIFY(!panel->m_btnSwitchSystem->isChecked());
            QCOMPARE(panel->m_btnSystemAudio->toolTip(), QString("System Audio Off"));
            QVERIFY(!panel->m_sliderSysVolume->isEnabled());
            panel->m_btnSwitchMic->click();
            QVERIFY(panel->m_btnSwitchMic->isChecked());
            QVERIFY(model()->isAudioSourceOn(QRecordAreaInfo::Microphone));
            QVERIFY(panel->m_cmbMicDevice->isEnabled());
            QCOMPARE(toggled.count(), 2);
        }
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_SYSTEM_AUDIO_", "?"), QString("N"));
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_MIC_AUDIO_", "?"), QString("Y"));
        {
            model()->setAudioSourceOn(QRecordAreaInfo::SystemSound | QRecordAreaInfo::Microphone, false);
            auto panel = makePanel();
            QVERIFY(!panel->m_btnSwitchSystem->isChecked());
            QVERIFY(panel->m_btnSwitchMic->isChecked());
            QVERIFY(model()->isAudioSourceOn(QRecordAreaInfo::Microphone));
            QVERIFY(!model()->isAudioSourceOn(QRecordAreaInfo::SystemSound));
            panel->OnBtnSystemAudio();
            panel->setMicOn(false);
        }
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_SYSTEM_AUDIO_", "?"), QString("Y"));
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_MIC_AUDIO_", "?"), QString("N"));
    }

    // No sound server: no device control, only "No Mic Device", no microphone, full system volume.
    void withoutServer()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        samples::PulseServer::useNone(m_home.path());
        auto panel = makePanel();
        qputenv("PULSE_SERVER", server);
        QVERIFY(!panel->device());
        QCOMPARE(entries(panel->m_cmbMicDevice), QStringList{"No Mic Device"});
        QCOMPARE(panel->m_cmbMicDevice->itemData(0).toInt(), 0);
        QVERIFY(!model()->isAudioSourceValid(QRecordAreaInfo::Microphone));
        QCOMPARE(panel->systemVolumePercent(), 100.0);
        QSignalSpy listed(panel.get(), &SelectRecordInputWgt::emitMicDeviceList);
        QTest::qWait(450);
        QCOMPARE(listed.count(), 0);
    }
};

QTEST_MAIN(TstSelectRecordInputWgt)
#include "tst_selectrecordinputwgt.moc"
