#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "widgets/QWriteCount.h"
#include "timeline/view/QTLClipPictureCache.h"

#include <QHash>
#include <QStaticText>
#include <QImage>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QStyleOptionViewItem>

#include <algorithm>

class QFontMetrics;
class QMediaBlockChunk;
class QTLAudioDelegate;
class QTLHeadTailDelegate;
class QTLKeyframeDelegate;
class QTLMediaChunk;
class QTLMediaSignDelegate;
class QTLMotionDelegate;
class QTLSpeedRateDelegate;
class QTLTransitionDelegate;
class QTrackBlockDelegate;
struct QTLBlockDrawStyle;

// Where a clip's thumbnail, marks and icon go; read and replaced whole.
struct QTLBlockLayout
{
    QRect thumbRect = QRect(-1, -1, -1, -1); // relative to the inner rectangle; -1 anywhere = automatic
    int nameOutline = 0;
    double thumbAspectHeight = 1.0;
    double thumbAspectWidth = 1.0;
    int thumbMargins[4] = {0, 0, 0, 0}; // added to the cell's left, top, right, bottom
    QColor thumbBackground = QColor(0, 0, 0);
    int reverseMarkX = 5;
    int reverseMarkY = -1; // -1: centred in the speed strip
    QImage reverseMark;
    int kindIconX = 5;
    int kindIconY = 5;
    bool keepLeftVisible = false;
    QImage groupMark;
};

// Supplies the colours of clips and their kind icons; the owner of the
// timeline installs its own subclass. Not owned by the painter.
class QTrackBlockDelegateControl
{
public:
    virtual ~QTrackBlockDelegateControl();
    virtual QColor backgroundColor(QTLMediaChunk *clip);
    virtual QColor textColor(QTLMediaChunk *clip);
    virtual QColor frameColor(QTLMediaChunk *clip);
    virtual const QImage *kindIcon(QTLMediaChunk *clip);

    QTrackBlockDelegate *owner = nullptr;
};

// Draws one clip: body colour, thumbnail or kind icon, name with the group
// label, reverse mark, the line where an appended tail begins and the
// rounded border, and calls the seven item painters in a fixed order. It
// creates and owns them; a painter that is missing is skipped.
class QTrackBlockDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTrackBlockDelegate(QObject *parent = nullptr);
    ~QTrackBlockDelegate() override;

    virtual void paintBlock(QPainter *painter, const QStyleOptionViewItem &option, const QTLBlockDrawStyle &style,
                            QTLMediaChunk *clip);
    virtual void paintDragSource(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QTLBlockDrawStyle &style, QTLMediaChunk *clip);
    virtual void paintContent(QPainter *painter, const QRect &inner, const QTLBlockDrawStyle &style,
                              QTLMediaChunk *clip);
    virtual void paintExtra(QPainter *, const QRect &, const QTLBlockDrawStyle &, QTLMediaChunk *) {}
    virtual void paintFrame(QPainter *painter, const QRect &rect, const QTLBlockDrawStyle &style,
                            QTLMediaChunk *clip);
    virtual bool drawThumbnail(QPainter *painter, const QRect &rect, QTLMediaChunk *clip);
    virtual bool paintName(QPainter *painter, const QRect &rect, QTLMediaChunk *clip);
    virtual void paintAppendMark(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QTLBlockDrawStyle &style, QTLMediaChunk *clip);
    virtual bool paintReverseMark(QPainter *painter, const QRect &inner, QTLMediaChunk *clip);
    virtual bool paintKindIcon(QPainter *painter, const QRect &inner, QTLMediaChunk *clip);
    virtual bool hasKindIcon(QTLMediaChunk *clip);

    QFont font() const override { return m_font; }
    void setFont(const QFont &font) override;
    QPalette palette() const override { return m_palette; }
    void setPalette(const QPalette &palette) override { modelwrites::note(); m_palette = palette; }

    QTLHeadTailDelegate *headTailDelegate() const { return m_headTailDelegate; }
    QTLAudioDelegate *audioDelegate() const { return m_audioDelegate; }
    QTLTransitionDelegate *transitionDelegate() const { return m_transitionDelegate; }
    QTLMotionDelegate *motionDelegate() const { return m_motionDelegate; }
    QTLSpeedRateDelegate *speedRateDelegate() const { return m_speedRateDelegate; }
    QTLMediaSignDelegate *mediaSignDelegate() const { return m_mediaSignDelegate; }
    QTLKeyframeDelegate *keyframeDelegate() const { return m_keyframeDelegate; }

    void setControl(QTrackBlockDelegateControl *control);
    QTrackBlockDelegateControl *control() const { return m_control; }
    void setThumbnailMode(int mode) { modelwrites::note(); m_thumbnailMode = mode; }
    int thumbnailMode() const { return m_thumbnailMode; }
    QTLBlockLayout layout() const { return m_layout; }
    void setLayout(const QTLBlockLayout &layout) { modelwrites::note(); m_layout = layout; }
    int highlightGroup() const { return m_highlightGroup; }
    void setHighlightGroup(int group) { modelwrites::note(); m_highlightGroup = group; }

    QRect kindIconRect(const QRect &inner, QTLMediaChunk *clip);
    QImage thumbnailImage(int width, int height, QTLMediaChunk *clip);
    QRect thumbnailCellRect(int availableHeight) const;
    // A clip too narrow for its painters still shows the strip of its picture that reaches its inside.
    void paintNarrowPicture(QPainter *painter, const QRect &inner, QTLMediaChunk *clip);
    // Border colour by the selection, moving copy and group rules, before the control has its say.
    QColor baseFrameColor(QTLMediaChunk *clip) const;
    QTLClipPictureCache &clipPictures() { return m_clipPictures; }
    // Bytes of the border, badge and thumbnail pictures kept, and the most they may come to.
    qint64 pictureCacheBytes() const;
    static constexpr qint64 pictureCacheCeiling() { return kBadgeBytes + kThumbBytes + kFrameBytes; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Off: an event handled is no change by itself, and only the writes noted make pictures drawn anew (for a
    // test of those notes).
    void setEventsAreChanges(bool on) { m_eventsAreChanges = on; }
    bool mayChangeThePainted(QObject *watched, QEvent *event) const;

protected:
    // Replaces the item painters (deleting the current ones) and registers
    // them as this painter's children, wired to each other as at creation.
    void installItemPainters(QTLHeadTailDelegate *headTail, QTLAudioDelegate *audio,
                             QTLTransitionDelegate *transition, QTLMotionDelegate *motion,
                             QTLSpeedRateDelegate *speedRate, QTLMediaSignDelegate *mediaSign,
                             QTLKeyframeDelegate *keyframe);

public:
    // The key of a cached image: the numbers it was made from, unused ones zero.
    struct CacheKey
    {
        qint64 v[10] = {};
        bool operator==(const CacheKey &o) const { return std::equal(v, v + 10, o.v); }
    };

private:
    // The bottom of the picture's part of a clip's inside (above the waveform of a video with sound).
    int pictureBottom(const QRect &inner, QMediaBlockChunk *media) const;
    // Paints the clip's picture in its cell; where its name may begin.
    int paintPicture(QPainter *painter, const QRect &inner, int pictureBottom, QTLMediaChunk *clip);

private:
    // Bytes each picture cache may hold: the border of a wide clip is megabytes, and a zoom through a long
    // timeline meets thousands of sizes.
    static constexpr qint64 kBadgeBytes = qint64(2) << 20;
    static constexpr qint64 kThumbBytes = qint64(16) << 20;
    static constexpr qint64 kFrameBytes = qint64(32) << 20;

    // Images by key within a count and a byte ceiling; one that would pass either empties the cache first.
    struct BoundedImages
    {
        explicit BoundedImages(qint64 maxBytes) : ceiling(maxBytes) {}
        void keep(const CacheKey &key, const QImage &image);
        QHash<CacheKey, QImage> images;
        qint64 bytes = 0;
        const qint64 ceiling;
    };

private:
    // Everything paintBlock draws for a clip that is not a moving copy.
    void paintLayers(QPainter *painter, const QStyleOptionViewItem &option, const QTLBlockDrawStyle &style,
                     QTLMediaChunk *clip);
    QImage badgeImage(int radius, int width, const QColor &colour, const QColor &rowColor);
    int nameWidth(const QFont &font, const QByteArray &utf8);
    QString elided(const QFontMetrics &fm, const QString &text, int width);
    const QStaticText &staticText(const QString &text);

    QPalette m_palette;
    QFont m_font;
    int m_thumbnailMode = 2;
    QTLBlockLayout m_layout;
    QTLHeadTailDelegate *m_headTailDelegate = nullptr;
    QTLAudioDelegate *m_audioDelegate = nullptr;
    QTLTransitionDelegate *m_transitionDelegate = nullptr;
    QTLMotionDelegate *m_motionDelegate = nullptr;
    QTLSpeedRateDelegate *m_speedRateDelegate = nullptr;
    QTLMediaSignDelegate *m_mediaSignDelegate = nullptr;
    QTLKeyframeDelegate *m_keyframeDelegate = nullptr;
    QTrackBlockDelegateControl *m_control = nullptr;
    int m_highlightGroup = -1;
    // The same pixels the painter would make anew for every clip and paint:
    // border images by their parameters, clip borders by their size too,
    // scaled thumbnails by their source; and the text measures of names and
    // labels, which cost more than the drawing itself.
    BoundedImages m_badgeCache{kBadgeBytes};
    BoundedImages m_thumbCache{kThumbBytes};
    BoundedImages m_frameCache{kFrameBytes};
    QFont m_measuredFont;
    int m_fontHeight = 0;
    int m_elidedMinWidth = -1; // -1 until the font is measured
    QHash<QByteArray, int> m_textWidths;
    QHash<QPair<QString, int>, QString> m_elidedTexts;
    // Laid-out names: shaping a text costs more than drawing its glyphs.
    QHash<QString, QStaticText> m_staticTexts;
    QTLClipPictureCache m_clipPictures;
    bool m_eventsAreChanges = true;
};

uint qHash(const QTrackBlockDelegate::CacheKey &key, uint seed = 0);

// A rounded border drawn into an image of the rectangle's size: the pen
// along the rounded shape, fillColor inside, outsideColor in the four corners
// outside it (or transparent there with clearOutside).
QImage makeBadgeImage(const QRect &rect, int radius, int penWidth, const QColor &penColor, const QColor &outsideColor,
                      const QColor &fillColor, bool clearOutside);
