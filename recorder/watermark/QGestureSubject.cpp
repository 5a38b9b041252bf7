/*
 * Converts watermark settings, sized in pixels with percent scales, to overlay items in canvas
 * fractions and back. The setters and slots push values out through signals; moves and turns come
 * in through the gesture overrides, which write into the same settings objects the caller
 * attached. Those objects are borrowed, so they must outlive their use here or be detached with
 * null. Set the canvas size first, as extents and grid placement depend on it.
 */
#include "recorder/watermark/QGestureSubject.h"

namespace recorder {

QGestureSubject::QGestureSubject(QObject *parent) : QBaseGestureSubject(parent)
{
    registerGestureItemTypes();
}

void QGestureSubject::setCanvasSize(int width, int height)
{
    // Stored before the signal, so a listener that asks for the resolution gets the new size.
    // Items in a grid cell are not moved until their geometry is next updated.
    m_canvas = QSize(width, height);
    emit emitResolutionChange();
}

void QGestureSubject::setTextItem(TextWatermarkSettings *item)
{
    m_text = item;
    if (m_text && !m_text->text.isEmpty()) {
        OnUpdateItemGeometry(true);
        OnUpdateItemRotate(true);
    }
}

void QGestureSubject::setImageItem(ImageWatermarkSettings *item)
{
    m_image = item;
    if (m_image && !m_image->imagePath.isEmpty()) {
        OnUpdateItemGeometry(false);
        OnUpdateItemRotate(false);
    }
}

GestureItem QGestureSubject::textGestureItem() const
{
    GestureItem g;
    if (!m_text)
        return g;
    // A text 300 wide with side margins of 10, at 50 percent on a canvas 1600 wide, gets the width
    // 320 * 50 / 1600 / 100 = 0.1.
    const double cw = m_canvas.width(), ch = m_canvas.height();
    g.x = m_text->posX;
    g.y = m_text->posY;
    // A canvas of no size leaves the extent at 0 rather than infinite.
    if (cw != 0)
        g.width = (m_text->textWidth + 2.0 * m_text->sideMargin) * m_text->sizePercentX / cw / 100.0;
    if (ch != 0)
        g.height = m_text->textHeight * m_text->sizePercentY / ch / 100.0;
    g.scaleX = g.scaleY = 100.0;
    // The address serves as the key, so an attached item never has key 0, the value that press and
    // update ignore.
    g.key = reinterpret_cast<quintptr>(m_text);
    g.angle = m_text->rotation;
    g.isText = true;
    return g;
}

GestureItem QGestureSubject::imageGestureItem() const
{
    GestureItem g;
    if (!m_image)
        return g;
    const double cw = m_canvas.width(), ch = m_canvas.height();
    g.x = m_image->posX;
    g.y = m_image->posY;
    if (cw != 0)
        g.width = m_image->imageWidth * m_image->sizePercent / cw / 100.0;
    if (ch != 0)
        g.height = m_image->imageHeight * m_image->sizePercent / ch / 100.0;
    g.scaleX = g.scaleY = 100.0;
    g.key = reinterpret_cast<quintptr>(m_image);
    g.angle = m_image->angle;
    g.isText = false;
    return g;
}

bool QGestureSubject::hasContent(bool text) const
{
    return text ? (m_text && !m_text->text.isEmpty()) : (m_image && !m_image->imagePath.isEmpty());
}

bool QGestureSubject::isTiled(bool text) const
{
    return text ? (m_text && m_text->tiled) : (m_image && m_image->tiled);
}

bool QGestureSubject::playTimeGestureItems(QList<GestureItem> &items)
{
    if (!m_text && !m_image)
        return false;
    // Tiled items have no single place, so they get no handles.
    if (hasContent(true) && !isTiled(true))
        items.append(textGestureItem());
    if (hasContent(false) && !isTiled(false))
        items.append(imageGestureItem());
    return true;
}

bool QGestureSubject::pressGestureItem(GestureItem item)
{
    if (item.key != 0)
        emit emitSelectItem(item.isText);
    return true;
}

bool QGestureSubject::updateGestureItem(GestureItem item)
{
    if (item.key == 0)
        return false;
    const double cw = m_canvas.width(), ch = m_canvas.height();
    if (item.isText && m_text) {
        m_text->posX = item.x;
        m_text->posY = item.y;
        m_text->rotation = item.angle;
        // The inverse of textGestureItem(): width 0.1 on a canvas 1600 wide with a box of 320
        // gives 0.1 * 1600 * 100 / 320 = 50 percent.
        const int boxWidth = m_text->textWidth + 2 * m_text->sideMargin;
        // A zero box or canvas would write an infinite or vanishing scale: keep the old one.
        if (boxWidth != 0 && cw != 0)
            m_text->sizePercentX = item.width * cw * 100.0 / boxWidth;
        if (m_text->textHeight != 0 && ch != 0)
            m_text->sizePercentY = ch * item.height * 100.0 / m_text->textHeight;
        // Takes the item out of the grid, or the next geometry update would snap it back into its
        // cell.
        m_text->position = -1;
        emit emitOperateItem(true);
        return true;
    }
    if (!item.isText && m_image) {
        m_image->posX = item.x;
        m_image->posY = item.y;
        m_image->angle = item.angle;
        // Images keep their aspect ratio: the width alone decides the scale.
        if (m_image->imageWidth != 0 && cw != 0)
            m_image->sizePercent = item.width * cw * 100.0 / m_image->imageWidth;
        m_image->position = -1;
        emit emitOperateItem(false);
        return true;
    }
    return false;
}

bool QGestureSubject::endGestureOperate()
{
    QList<GestureItem> items;
    playTimeGestureItems(items);
    if (!items.isEmpty())
        emit emitOperateEnd(items.first().isText);
    return true;
}

void QGestureSubject::OnBlockSelectChange(bool text)
{
    if (!hasContent(text) || isTiled(text))
        return;
    emit emitItemSelectChanged({text ? textGestureItem() : imageGestureItem()});
}

// Callers must have checked the item's pointer, since it is used here without a test.
void QGestureSubject::placeInCell(bool text)
{
    const int cw = m_canvas.width(), ch = m_canvas.height();
    if (cw == 0 || ch == 0)
        return;
    int iw, ih, cell;
    if (text) {
        // Text extents round to the nearest pixel while image extents are cut: 100.6 becomes 101
        // for text and 100 for an image.
        iw = int((m_text->textWidth + 2.0 * m_text->sideMargin) * m_text->sizePercentX / 100.0 + 0.5);
        ih = int(m_text->textHeight * m_text->sizePercentY / 100.0 + 0.5);
        cell = m_text->position;
    } else {
        iw = int(m_image->imageWidth * m_image->sizePercent / 100.0);
        ih = int(m_image->sizePercent * m_image->imageHeight / 100.0);
        cell = m_image->position;
    }
    const double d = double(iw) / cw, e = double(ih) / ch;
    double x = 0.0, y = 0.0;
    // Cells run row by row from 0 to 8, and cell 0 keeps the zeros above. Cell 5 is column 2, row
    // 1: extents 0.2 by 0.1 give x = 0.8 and y = 0.45.
    if (cell >= 1 && cell <= 8) {
        const int column = cell % 3, row = cell / 3;
        x = column == 0 ? 0.0 : column == 1 ? 0.5 - d / 2.0 : 1.0 - d;
        y = row == 0 ? 0.0 : row == 1 ? 0.5 - e / 2.0 : 1.0 - e;
    }
    if (text) {
        m_text->posX = x;
        m_text->posY = y;
    } else {
        m_image->posX = x;
        m_image->posY = y;
    }
}

void QGestureSubject::OnUpdateItemGeometry(bool text)
{
    if (text ? !m_text : !m_image)
        return;
    // An empty selection is sent instead, as there is no single box to show.
    if (!hasContent(text) || isTiled(text)) {
        emit emitItemSelectChanged(QList<GestureItem>());
        return;
    }
    const int cell = text ? m_text->position : m_image->position;
    // Runs before the item is built below, so the signal carries the new place. An item at -1 was
    // placed by hand and keeps its position.
    if (cell >= 0 && cell <= 8)
        placeInCell(text);
    emit emitUptateItemGeometry(text ? textGestureItem() : imageGestureItem());
}

void QGestureSubject::OnUpdateItemRotate(bool text)
{
    emit emitUptateItemRotate(text ? textGestureItem() : imageGestureItem());
}

} // namespace recorder
