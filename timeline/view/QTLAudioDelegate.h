#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "widgets/QWriteCount.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPair>
#include <QRect>

#include <algorithm>
#include <memory>
#include <iterator>

class QBrush;
class QGMStyleButton;
class QPolygon;
class QMediaBlockChunk;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTLSpeedRateDelegate;

// How the audio layer of a clip is laid out and drawn.
struct QTLAudioDrawInfo
{
    double audioAreaRatio = 0.4; // part of a picture clip's height used for audio
    double lineTopRatio = 0.4;   // top margin of the volume-line band, part of the audio height
    int lineTopMax = 15;         // largest top margin in px
    int lineWidth = 2;
    int defaultHandleHeight = 10; // handle height without a handle image
    bool fillFades = true;        // tint the audible area under the envelope, else the faded-out corners
};

// Draws the audio layer of a clip: the waveform following volume and fades,
// the volume line, the fade envelopes and the fade handles. It also owns the
// geometry of that layer, which the audio editor and the keyframe painter
// use, so that what is drawn is what is hit. Starts switched off.
class QTLAudioDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLAudioDelegate(QObject *parent = nullptr);
    ~QTLAudioDelegate() override;

    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       QMediaBlockChunk *clip);
    virtual void paintAudio(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip);
    virtual bool drawFades(QPainter *painter, const QRect &audioArea, QMediaBlockChunk *clip);
    virtual bool drawVolumeLine(QPainter *painter, const QRect &lineBand, QMediaBlockChunk *clip);
    virtual bool drawWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip);
    // The waveform and the volume line of a clip too narrow for more, cut at the inside of its border: the pixels
    // of drawWaveform and drawVolumeLine under a clip to that inside, without a clip set on the painter (which
    // costs more than the few pixels drawn). Through the virtual painters under a clip when they are overridden,
    // and under a clip on a scaled painter.
    void drawNarrowSound(QPainter *painter, const QRect &clipRect, const QRect &inside, QMediaBlockChunk *clip);

    QPalette palette() const override { return m_palette; }
    void setPalette(const QPalette &palette) override { modelwrites::note(); m_palette = palette; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { modelwrites::note(); m_enabled = on; }
    QTLAudioDrawInfo drawInfo() const { return m_drawInfo; }
    void setDrawInfo(const QTLAudioDrawInfo &info) { modelwrites::note(); m_drawInfo = info; }
    // A file that does not exist keeps the drawn handles.
    void setHandleImage(const QString &path);
    void setSpeedRateDelegate(QTLSpeedRateDelegate *delegate) { modelwrites::note(); m_speedDelegate = delegate; }

    int handleWidth() const;
    int handleHeight() const;
    // The clip's audio area inside its rectangle: the lower part of a picture
    // clip, never reaching into a speed strip.
    QRect audioRect(const QRect &clipRect, QMediaBlockChunk *clip) const;
    // The band of the audio area in which the volume line moves.
    QRect volumeLineRect(const QRect &audioArea) const;

private:
    // drawWaveform's work; with a cut, nothing is drawn outside it.
    bool paintWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip, const QRect *cut);
    QRect volumeLine(const QRect &band, QMediaBlockChunk *clip, QColor &colour) const;
    int waveformTop(const QRect &clipRect, QMediaBlockChunk *clip) const;
    const QImage &handleImage();
    int scrollValue() const;
    // A filled antialiased polygon placed at origin, cut at the area; kept as an image by its shape.
    void drawShape(QPainter *painter, const QRect &area, const QPoint &origin, const QPolygon &shape,
                   const QBrush &brush);

    QPalette m_palette;
    QTLAudioDrawInfo m_drawInfo;
    QGMStyleButton *m_handleButton = nullptr;
    bool m_enabled = false;
    QTLSpeedRateDelegate *m_speedDelegate = nullptr;
    // The handle as the button's style draws it; made again when the button changes.
    QImage m_handleImage;
    QHash<QPair<quint64, quint64>, QImage> m_shapes;
    // The fade ramps and the tint between them composed over the whole audio
    // area: one image drawn per clip instead of three layers.
    struct TintKey
    {
        qint64 v[6] = {};
        bool operator==(const TintKey &o) const { return std::equal(std::begin(v), std::end(v), std::begin(o.v)); }
    };
    friend uint qHash(const TintKey &key, uint seed) { return qHashBits(key.v, sizeof key.v, seed); }
    QHash<TintKey, QImage> m_tints;
    qint64 m_tintBytes = 0;
    // The last waveform drawn for a clip and the numbers it was drawn from.
    struct WaveImage
    {
        qint64 key[9] = {};
        QImage image;
    };
    QHash<const QMediaBlockChunk *, WaveImage> m_waves;
    qint64 m_waveBytes = 0;
    // Outlines are drawn on this one image and copied out: an image painted on keeps a paint engine of its own,
    // which costs more to make than the outline.
    QImage m_waveScratch;
    std::unique_ptr<QPainter> m_waveScratchPainter;
};
