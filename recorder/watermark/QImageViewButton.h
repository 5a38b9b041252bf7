#pragma once

// The image watermark dialog's preview: the picture drawn where, how large and how transparent the
// watermark would stand, with the button standing for the frame.

#include "recorder/settings/store/QRecordAreaInfo.h"
#include "widgets/QGMBaseButton.h"

#include <QImage>
#include <QRect>

namespace recorder {

class QImageViewButton : public QGMBaseButton
{
    Q_OBJECT
public:
    explicit QImageViewButton(QWidget *parent = nullptr);

    QImage previewImage() const { return m_preview; }
    QRect sourceRect() const { return m_sourceRect; }
    QPoint previewPos() const { return QPoint(m_x, m_y); }

public slots:
    void setWatermarkSetting(const WaterMarkInfo *settings);
    void setWatermarkSettingSource(const WaterMarkInfo *settings);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadSourceImage();
    void buildPreview();

    WaterMarkInfo m_settings;
    QImage m_source;
    QImage m_preview;
    QRect m_sourceRect;
    int m_x = 0, m_y = 0;
};

} // namespace recorder
