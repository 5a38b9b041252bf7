#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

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
class QTLClipPictureCache
{
public:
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

    bool m_enabled = true;
    bool m_remembersRefusals = true;
    // What is known of a clip: the size it was refused at, or the picture it was last drawn from (which lives
    // in m_pictures until clear()).
    struct Owner
    {
        QSize refused;
        const std::pair<const std::string, QImage> *picture = nullptr;
    };
    std::unordered_map<const void *, Owner> m_owners;
    std::unique_ptr<QTLClipRecorder> m_recorder;
    QImage m_scratch;
    std::unique_ptr<QPainter> m_scratchPainter;
    std::vector<std::unique_ptr<uchar[]>> m_pages;
    size_t m_pageUsed = 0;
    std::unordered_map<std::string, QImage> m_pictures;
    qint64 m_bytes = 0;
};
