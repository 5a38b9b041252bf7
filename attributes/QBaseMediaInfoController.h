// Base of the attribute areas' controllers: each reads its values from the current clip's records
// when the data changer reports new settings, tells its module to refresh, and writes single fields
// through the data changer when the user edits.
#pragma once

#include <QObject>

class QMediaDataChanger;

class QBaseMediaInfoController : public QObject
{
    Q_OBJECT

public:
    explicit QBaseMediaInfoController(QObject *parent = nullptr) : QObject(parent) {}

    // Stores the changer, runs mediaChangerChanged and follows the changer's settings changes.
    virtual void setDataChanger(QMediaDataChanger *changer);
    virtual QMediaDataChanger *dataChanger() const { return m_changer; }
    // True when there is a changer with a current clip.
    virtual bool hasEditBlock() const;
    // The canvas in pixels: the project canvas, or the inner canvas of the combined clip that holds
    // the current clip.
    virtual void canvasSize(double *width, double *height) const;

signals:
    void emitDataChangeToUi();
    void emitRefrshMediaToUi();

public slots:
    virtual void mediaChangerChanged() {}
    virtual void mediaDataReset() {}
    virtual void mediaDataSettingChanged() = 0;
    // Re-reads the record fields, then tells the module.
    void mediaDataChanged();

private:
    QMediaDataChanger *m_changer = nullptr;
};
