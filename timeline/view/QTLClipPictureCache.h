#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QTLClipRecorder;

// Whole pictures of small clips. A clip's painters first draw into a
// recorder that keeps their calls instead of pixels; the calls, their
// painter state and the identities of the images they draw form the key.
// The same calls give the same pixels, so a clip drawn as before is one
// image draw instead of its stacked translucent layers; new calls are
// replayed once into a picture. The key holds everything that changes the
// pixels, so no entry goes stale: the cache is only emptied when it grows
// too large.
//
// Only pictures whose pixels do not depend on what lies under them are
// kept: the first call must fill the whole rectangle opaquely, and no call
// may reach outside it. Calls the recorder cannot replay exactly (text,
// ellipses, points, pixmaps, clipping, patterned or gradient brushes,
// transforms other than a move) leave the clip to be painted directly.
//
// A clip painted with a revision skips even the recording: a picture kept
// for the same item, revision and painter state is drawn as it is. The
// revision must move on with every input of the clip's painters; any doubt
// is a new revision, which only sends the clip through the recording again.
class QTLClipPictureCache
{
public:
    // What a clip's picture was painted from besides the painter's state: the item (unique in the process, so a
    // new item at a deleted one's address differs), a count that moves on with every change its painters read,
    // and the numbers of the view it was placed by.
    struct Revision
    {
        quint64 item = 0;
        quint64 writes = 0;
        quint64 data = 0;
        qint64 view[8] = {};
        bool operator==(const Revision &o) const
        {
            return item == o.item && writes == o.writes && data == o.data && std::equal(view, view + 8, o.view);
        }
    };

    QTLClipPictureCache();
    ~QTLClipPictureCache();
    QTLClipPictureCache(const QTLClipPictureCache &) = delete;
    QTLClipPictureCache &operator=(const QTLClipPictureCache &) = delete;

    // Runs draw on a recorder for the clip at rect and paints the matching
    // picture on painter (or runs draw on painter itself where no picture
    // can stand in, as on a clipped or scaled painter). False when the clip
    // must be painted directly: draw has then run on the recorder only, and
    // the caller runs it again on painter.
    bool paint(QPainter *painter, const QRect &rect, const std::function<void(QPainter *)> &draw);
    // The same for a clip known by owner: one whose calls were refused at this size is painted directly from then
    // on (false at once, draw not run), without recording its calls first. Direct painting gives the pixels a
    // picture would, so a refusal remembered after its cause went (a handle no longer hovered) costs only speed.
    bool paint(QPainter *painter, const QRect &rect, const void *owner, const std::function<void(QPainter *)> &draw);
    // The same, first looking for the picture the clip was last drawn as at this revision, rectangle and painter
    // state; found, it is drawn without draw being run. The rectangle's size is compared, not its place: what
    // the place changes (a cut at the view's edge) the caller puts in the revision.
    bool paint(QPainter *painter, const QRect &rect, const void *owner, const Revision &revision,
               const std::function<void(QPainter *)> &draw);
    // Off: the revision is not looked at and every clip is recorded, as by the plain paint.
    void setUsesRevisions(bool on) { m_usesRevisions = on; }
    bool usesRevisions() const { return m_usesRevisions; }
    // Paints answered by revision alone, and by the recording, since the last clear().
    int revisionHits() const { return m_revisionHits; }
    int recordedPaints() const { return m_recordedPaints; }

    void clear();
    int count() const { return int(m_pictures.size()); }
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Off: every clip is recorded and looked up by its calls each paint, as if none had been painted before.
    void setRemembersRefusals(bool on);
    int refusedCount() const;

    // Clips up to this width are tried: wider ones draw their names, which are not kept.
    static const int MaxWidth = 64;

private:
    uchar *allocate(size_t bytes);
    bool paintRecorded(QPainter *painter, const QRect &rect, const void *owner, const Revision *revision,
                       const std::function<void(QPainter *)> &draw);

    // The painter state the painters start from and leave behind.
    struct PainterState
    {
        QPen pen;
        QBrush brush;
        QPointF brushOrigin;
        QFont font;
        QBrush background;
        qreal opacity = 1;
        int mode = 0, hints = 0, backgroundMode = 0, direction = 0;
        void take(const QPainter &p);
        void give(QPainter &p) const;
        bool operator==(const PainterState &o) const;
    };

    bool m_enabled = true;
    bool m_remembersRefusals = true;
    bool m_usesRevisions = true;
    int m_revisionHits = 0;
    int m_recordedPaints = 0;
    // What is known of a clip: the size it was refused at, or the picture it was last drawn from (which lives
    // in m_pictures until clear()).
    struct Owner
    {
        QSize refused;
        const std::pair<const std::string, QImage> *picture = nullptr;
        // Set while the picture stands for the clip at this revision and size from this painter state.
        bool byRevision = false;
        Revision revision;
        QRect rect;
        PainterState before, after;
    };
    std::unordered_map<const void *, Owner> m_owners;
    void keepRevision(Owner *known, const Revision *revision, const QRect &rect, const PainterState &before,
                      const QPainter &painter);
    std::unique_ptr<QTLClipRecorder> m_recorder;
    QImage m_scratch;
    std::unique_ptr<QPainter> m_scratchPainter;
    std::vector<std::unique_ptr<uchar[]>> m_pages;
    size_t m_pageUsed = 0;
    std::unordered_map<std::string, QImage> m_pictures;
    qint64 m_bytes = 0;
};
