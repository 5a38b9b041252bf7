#pragma once

// The strip above the media bin's views: a fixed 38 px high bar whose concrete form offers the import and record
// requests.

#include <QRect>
#include <QWidget>

class QGMTMBaseMediaControl : public QWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseMediaControl(QWidget *parent = nullptr);
    ~QGMTMBaseMediaControl() override;

    virtual void retranslate();
    // The import button's rectangle, mapped into widget's coordinates when one is given.
    virtual QRect importButtonRect(QWidget *widget = nullptr) const;

signals:
    void emitLoadFile();
    void emitRecord();
};
