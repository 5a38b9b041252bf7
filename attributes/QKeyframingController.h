// The values of the keyframe selected on the timeline (position, opacity, blur, rotation and a uniform
// scale) between the keyframing module and the keyframe item. It keeps the transform controller's signals
// and value record; width and height hold the keyframe's scale percentages here, base width and height the
// clip's pixel size.
#pragma once

#include "attributes/QTransformController.h"

class QKeyframeChunk;
class QKeyframingObserver;
struct QKeyframeValueData;

class QKeyframingController : public QTransformController
{
    Q_OBJECT
public:
    explicit QKeyframingController(QObject *parent = nullptr) : QTransformController(parent) {}

    // Keyframe value to controller values, with the base size of the current clip.
    void keyframeToValues(const QKeyframeValueData &value, QTransformValueData &out) const;
    // The larger of the keyframe's two scale percentages.
    double scaleValue() const override;
    // The active keyframe belongs to a clip whose picture can be blurred (not a text or combined clip).
    bool isBlurSupported() const;
    QKeyframingObserver *observer() const;

    // Used by undo and redo: writes the values into the keyframe item and, when it is the active one,
    // takes them over and refreshes the module.
    virtual bool setKeyframeData(QKeyframeChunk *item, const QTransformValueData &data);
    virtual bool applyKeyframeData(QKeyframeChunk *item, const QTransformValueData &data);

signals:
    void emitBlur(double blur);

public slots:
    void mediaChangerChanged() override;
    void mediaDataSettingChanged() override;
    void keyframeDataChanged();
    void updataKeyframeGeometryUi();
    void setPosX(int x) override;
    void setPosY(int y) override;
    void setAplha(int opacity) override;
    void setRotate(int rotate) override;
    void setScaleWH(double percent) override;
    void setBlur(double blur);
    void resetScaleValue() override;

private:
    // The active keyframe's value, null without changer, observer or keyframe.
    QKeyframeValueData *activeValue() const;
    // After a write: the timeline repaints the keyframe, and the canvas follows when the picture moved.
    void afterWrite(bool moved);
};
