// The sound page of a real attribute editor over one clip of a generated tone on a timeline that the play
// manager mirrors into the preview composition, with the sound subject wired as the work area wires it (the
// timeline's audio observer and the panel's), and measurements of the composition's mixed sound.
#pragma once

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAudioSetWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace sound {

// A mono sine of the given frequency at 48 kHz.
inline bool makeTone(const QString &path, int hertz, int seconds)
{
    return samples::make(path, {"-f", "lavfi", "-i",
                                QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(hertz).arg(seconds),
                                "-ac", "1"});
}

// count sample frames of the composition's mix from t, first channel.
inline QVector<float> render(vl_handle comp, qint64 t, int count, int *rate = nullptr)
{
    QVector<float> out;
    vl_handle s = vlCompRenderSound(comp, t, count);
    if (!s)
        return out;
    const float *x = static_cast<const float *>(vlFramePlaneData(s, 0));
    const int channels = qMax(1, vlFrameChannels(s));
    const int n = vlFrameSampleCount(s);
    if (rate)
        *rate = vlFrameSampleRate(s);
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(x[i * channels]);
    vlFrameRelease(s);
    return out;
}

// Root mean square of count sample frames (10 ms at 48 kHz by default) of the mix from t.
inline double rmsAt(vl_handle comp, qint64 t, int count = 480)
{
    const QVector<float> x = render(comp, t, count);
    if (x.isEmpty())
        return -1;
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return std::sqrt(sum / x.size());
}

// The frequency of a tone in 100 ms of the mix from t: the median distance between upward zero crossings
// (placed between samples by interpolation), so that a few uneven periods do not count.
inline double frequencyAt(vl_handle comp, qint64 t)
{
    int rate = 0;
    const QVector<float> x = render(comp, t, 4800, &rate);
    QVector<double> crossings;
    for (int i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0)
            crossings.append(i - 1 + double(-x[i - 1]) / double(x[i] - x[i - 1]));
    }
    if (crossings.size() < 3 || rate <= 0)
        return 0;
    QVector<double> periods;
    for (int i = 1; i < crossings.size(); ++i)
        periods.append(crossings[i] - crossings[i - 1]);
    std::sort(periods.begin(), periods.end());
    return rate / periods[periods.size() / 2];
}

} // namespace sound

struct SoundPageFixture
{
    static constexpr qint64 kSecond = AttributePanelFixture::kSecond;

    AttributePanelFixture fx;
    QMediaAudioSubject audioSubject;
    QTLAudioDataObserver timelineObserver;
    std::unique_ptr<QAttributeEditor> editor;
    QMediaBlockChunk *clip = nullptr;

    // A sound clip of the tone from 0 for length µs, shown in the editor's sound page.
    explicit SoundPageFixture(const QString &tone, qint64 length = 5 * kSecond)
    {
        clip = fx.timeline.addSound(fx.timeline.addTrack(), tone, 0, length, length);
        editor = std::make_unique<QAttributeEditor>();
        QTLPlayManager *manager = fx.timeline.manager.get();
        QAttributeEditor *e = editor.get();
        // The work area's part: every write and every undo refreshes the clip in the preview.
        QObject::connect(e, &QAttributeEditor::emitSettingChangedRefresh, manager,
                         [manager, e] { manager->refreshBlockData(e->dataChanger()->editBlock()); });
        QObject::connect(e, &QAttributeEditor::emitUiSynchrRefreshData, manager, &QTLPlayManager::refreshBlockData);
        QGMTimeLineWgt *timeline = fx.timeline.timeline.get();
        timelineObserver.setTimeline(timeline);
        e->audioDataObserver()->connectTimeline(timeline);
        audioSubject.setTrackMediaDelegate(fx.timeline.delegate);
        for (QBaseObserver *o : {static_cast<QBaseObserver *>(&timelineObserver),
                                 static_cast<QBaseObserver *>(e->audioDataObserver())}) {
            audioSubject.attach(o);
            o->setSubject(&audioSubject);
        }
        editor->resize(320, 900);
        editor->show();
        fx.attach(editor.get());
        fx.subject.setCurrentBlock(clip);
        audioSubject.setCurrentBlock(clip);
        editor->setCurrtEditType(QAB::AudioAttribute);
    }

    ~SoundPageFixture()
    {
        audioSubject.detach(editor->audioDataObserver());
        audioSubject.detach(&timelineObserver);
        editor.reset();
    }

    QAudioSetWgt *page() const { return qobject_cast<QAudioSetWgt *>(editor->page(QAB::AudioAttribute)); }
    vl_handle comp() const { return fx.timeline.manager->player(); }
    QAudioSettingData record(bool defaults = false) const
    {
        QAudioSettingData a;
        clip->mediaSettings()->audioSetting(a, defaults);
        return a;
    }
    QUndoStack &stack() { return fx.stack; }
};
