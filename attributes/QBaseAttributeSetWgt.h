// A page of the attribute panel: a scrolling column of attribute modules sharing the editor's data changer.
#pragma once

#include "widgets/QGMWidget.h"

#include <QList>

namespace Ui {
class QBaseAttributeSetWgt;
}
class QAttributeModuleWgt;
class QMediaDataChanger;
class QVBoxLayout;

class QBaseAttributeSetWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBaseAttributeSetWgt(QWidget *parent = nullptr);
    ~QBaseAttributeSetWgt() override;

    virtual void setAttributeType(int type) { m_type = type; }
    virtual int attributeType() const { return m_type; }
    // Null is ignored; otherwise every module gets the changer, in column order.
    virtual void setDataChanger(QMediaDataChanger *changer);
    virtual QMediaDataChanger *dataChanger() const { return m_dataChanger; }
    virtual void setTitle(const QString &title) { m_title = title; }
    virtual QString title() const { return m_title; }
    virtual void retranslate();

    const QList<QAttributeModuleWgt *> &modules() const { return m_modules; }
    // Null when the index is out of range; -1 for a module not in the list.
    QAttributeModuleWgt *moduleAt(int index) const { return m_modules.value(index, nullptr); }
    int indexOfModule(QAttributeModuleWgt *module) const { return m_modules.indexOf(module); }
    // The parent of the modules.
    QWidget *contentWidget() const;

public slots:
    virtual void runManagerMode(bool on);

protected:
    // Appends a module (made with contentWidget() as parent) to the column and the module list.
    void addModule(QAttributeModuleWgt *module);
    QVBoxLayout *moduleLayout() const;

    QList<QAttributeModuleWgt *> m_modules;

private:
    Ui::QBaseAttributeSetWgt *ui;
    QMediaDataChanger *m_dataChanger = nullptr;
    int m_type = 0;
    QString m_title;
};
