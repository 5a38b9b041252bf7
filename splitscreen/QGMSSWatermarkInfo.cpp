/*
 * Copies settings between layers and fits a cell's picture to its rectangle. A change of media or
 * composition size goes through fit, which has place work out the geometry from the media, else
 * from the placeholder, else from the mask. Cell rectangles are fractions of the composition, so
 * place converts to pixels to compare shapes and then back. Neither copy method touches the engine
 * ids, which stay with the layer they were given to.
 */
#include "splitscreen/QGMSSWatermarkInfo.h"

QGMSSBaseWatermarkInfo::~QGMSSBaseWatermarkInfo()
{
    m_image.reset();
    m_audio.reset();
    m_text.init();
    m_image2.reset();
    m_audio2.reset();
    m_text2.init();
}

void QGMSSBaseWatermarkInfo::assignLayer(const QGMSSBaseWatermarkInfo &other)
{
    if (this == &other)
        return;
    m_image = other.m_image;
    m_audio = other.m_audio;
    m_text = other.m_text;
    m_image2 = other.m_image2;
    m_audio2 = other.m_audio2;
    m_text2 = other.m_text2;
}

// Unlike assignLayer, this leaves both text records as they were.
void QGMSSSplitScreenInfo::assignCell(const QGMSSSplitScreenInfo &other)
{
    if (this == &other)
        return;
    m_name = other.m_name;
    m_path = other.m_path;
    setMackFile(other.m_mackFile);
    m_placeholder = other.m_placeholder;
    m_imageWidth = other.m_imageWidth;
    m_imageHeight = other.m_imageHeight;
    m_imageRect = other.m_imageRect;
    m_dragRect = other.m_dragRect;
    m_resource = other.m_resource;
    m_resolution = other.m_resolution;
    m_image = other.m_image;
    m_image2 = other.m_image2;
    m_audio = other.m_audio;
    m_audio2 = other.m_audio2;
    // Must follow the copy of m_image, so that the tint inside the picture agrees with the flag.
    setDragMask(other.m_isDragMask);
}

void QGMSSSplitScreenInfo::setMackFile(const QString &file)
{
    m_mackFile = file;
    m_image.mask_image = file;
}

void QGMSSSplitScreenInfo::setDragMask(bool on)
{
    m_isDragMask = on;
    m_image.bDragMainImage = on;
}

void QGMSSSplitScreenInfo::clearMedia()
{
    m_resource = QGMSSResourceInfo();
    // fit refills the second picture only when there is media or a placeholder; a cell that falls
    // back to its mask keeps this reset one.
    m_image2.reset();
    // The current picture keeps its other values: a placeholder cell keeps its tone and angle.
    fit(true);
    m_audio.reset();
}

void QGMSSSplitScreenInfo::changeMedia(const QGMSSResourceInfo &info)
{
    m_resource = info;
    // place writes geometry, file names and file size but no tone values, so without this reset
    // the old media's adjustments would carry over.
    m_image.reset();
    fit(true);
    m_audio = defaultAudioSetting();
    m_audio2 = m_audio;
}

void QGMSSSplitScreenInfo::setResolutionAndFit(int width, int height)
{
    m_resolution = QSize(width, height);
    fit(false);
}

QGMSSImageSetting QGMSSSplitScreenInfo::fittedImageSetting() const
{
    QGMSSImageSetting s;
    place(s, false);
    return s;
}

QGMSSAudioSetting QGMSSSplitScreenInfo::defaultAudioSetting() const
{
    QGMSSAudioSetting s;
    // Silent media leaves path and duration at their defaults.
    if (!m_resource.m_resourcesPath.isEmpty() && m_resource.m_hasAudio) {
        s.path = m_resource.m_resourcesPath;
        s.duration = m_resource.m_duration;
    }
    return s;
}

void QGMSSSplitScreenInfo::fit(bool mediaForm)
{
    if (place(m_image, mediaForm))
        m_image2 = m_image;
}

// Scales the picture to cover the whole cell and centres what sticks out. A 1920 by 1080 picture
// in the cell (0, 0, 0.5, 1) of a 1920 by 1080 composition has to fill 960 by 1080 pixels: the
// height decides, so it stays 1920 wide, giving a width of 1 and an x of -0.25.
bool QGMSSSplitScreenInfo::place(QGMSSImageSetting &s, bool mediaForm) const
{
    QString media;
    unsigned c = 0, b = 0;
    if (!m_resource.m_resourcesPath.isEmpty()) {
        media = m_resource.m_resourcesPath;
        c = unsigned(m_resource.m_width);
        b = unsigned(m_resource.m_height);
        // The display size counts only if both its sides are set, and only for calls that ask for
        // it; a refit after a size change uses the stored width and height.
        if (mediaForm && m_resource.m_displayWidth != 0 && m_resource.m_displayHeight != 0) {
            c = unsigned(m_resource.m_displayWidth);
            b = unsigned(m_resource.m_displayHeight);
        }
    } else if (!m_placeholder.isEmpty()) {
        media = m_placeholder;
        c = unsigned(m_imageWidth);
        b = unsigned(m_imageHeight);
    } else {
        s.reset();
        s.pos_x = s.pos_y = 0.0;
        s.width = s.height = 1.0;
        s.bDragMainImage = m_isDragMask;
        s.filewidth = m_resolution.width();
        s.fileheight = m_resolution.height();
        s.image = m_mackFile;
        s.mask_image = m_mackFile;
        return false;
    }

    const double W = m_resolution.width(), H = m_resolution.height();
    const double x = m_imageRect.x(), y = m_imageRect.y(), w = m_imageRect.width(), h = m_imageRect.height();
    double px = x, py = y, pw = w, ph = h;
    // A zero side anywhere would divide by zero: the picture then covers the cell's rectangle as it is.
    if (c != 0 && b != 0 && W > 0 && H > 0 && w > 0 && h > 0) {
        const double d = w * W, e = h * H;
        double sw, sh;
        if (d / e >= double(c) / double(b)) {
            sw = d;
            sh = double(b) * d / double(c);
        } else {
            sw = double(c) * e / double(b);
            sh = e;
        }
        const double rw = sw / W, rh = sh / H;
        if (rw / rh <= w / h) {
            ph = rh * (w / rw);
            pw = w;
            px = x;
            py = y - (ph - h) * 0.5;
        } else {
            pw = rw * (h / rh);
            ph = h;
            px = x - (pw - w) * 0.5;
            py = y;
        }
    }
    s.pos_x = px;
    s.pos_y = py;
    s.width = pw;
    s.height = ph;
    s.filewidth = int(c);
    s.fileheight = int(b);
    s.image = media;
    s.mask_image = m_mackFile;
    return true;
}
