#pragma once

// A styled button that shows a picture decoded from bytes, fitted into a target rectangle on a
// background colour (the tag form's cover).

#include "widgets/QGMBaseButton.h"

#include <QColor>
#include <QPixmap>
#include <QRect>

class QGMButtonExtend : public QGMBaseButton
{
    Q_OBJECT
public:
    explicit QGMButtonExtend(QWidget *parent = nullptr);
    ~QGMButtonExtend() override;

    // True when the bytes decode to a picture; otherwise the button shows none.
    bool setImageData(const QRect &target, const QByteArray &bytes);
    bool hasImage() const { return m_hasImage; }
    void setBackgroundColor(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hasImage = false;
    QPixmap *m_picture = nullptr;
    QRect m_target;
    QColor m_background = QColor(255, 0, 0, 255);
};
