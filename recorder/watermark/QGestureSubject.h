#pragma once

// Joins the watermark editor's two working items with the handle overlay: hands them out as GestureItem
// values in fractions of the canvas, and writes the overlay's moves, resizes and turns back into them.
// Each editor dialog makes its own and deletes it with the dialog.

#include "player/QBaseGestureSubject.h"
#include "recorder/settings/store/WatermarkSettings.h"

#include <QSize>

namespace recorder {

class QGestureSubject : public QBaseGestureSubject
{
    Q_OBJECT
public:
    explicit QGestureSubject(QObject *parent = nullptr);

    void setCanvasSize(int width, int height);
    QSize canvasSize() const { return m_canvas; }
    // When the item has content its place and turn are sent to the overlay at once.
    void setTextItem(TextWatermarkSettings *item);
    void setImageItem(ImageWatermarkSettings *item);

    GestureItem textGestureItem() const;
    GestureItem imageGestureItem() const;

    int resolutionWidth() override { return m_canvas.width(); }
    int resolutionHeight() override { return m_canvas.height(); }
    bool playTimeGestureItems(QList<GestureItem> &items) override;
    bool allGestureItems(QList<GestureItem> &) override { return true; }
    bool pressGestureItem(GestureItem item) override;
    bool clearGestureSelection() override { return true; }
    bool updateGestureItem(GestureItem item) override;
    bool deleteGestureSelection() override { return true; }
    bool endGestureOperate() override;

signals:
    void emitSelectItem(bool text);
    void emitOperateItem(bool text);
    void emitOperateEnd(bool text);

public slots:
    void OnBlockSelectChange(bool text);
    void OnUpdateItemGeometry(bool text);
    void OnUpdateItemRotate(bool text);

private:
    bool hasContent(bool text) const;
    bool isTiled(bool text) const;
    // The relative position of an item standing in a grid cell; nothing without a canvas.
    void placeInCell(bool text);

    QSize m_canvas;
    TextWatermarkSettings *m_text = nullptr;
    ImageWatermarkSettings *m_image = nullptr;
};

} // namespace recorder
